#pragma once

#include "gui/dialog/Dialog.h"

namespace orvane::gui {

const DialogTemplate& aboutTemplate();

// The About box: the program's name and version, and a credit line.
class CAboutDlg : public Dialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace orvane::gui
