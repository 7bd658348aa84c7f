#pragma once

#include "platform/Page.h"

namespace orvane::gui {

// The class page (dialog template 129).
class CClass : public Page {
    Q_OBJECT
public:
    explicit CClass(core::ImageContext& image, QWidget* parent = nullptr);
};

}  // namespace orvane::gui
