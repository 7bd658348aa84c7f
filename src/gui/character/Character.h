#pragma once

#include "platform/Page.h"

namespace orvane::gui {

// The ally character page (dialog template 134).
class CCharacter : public Page {
    Q_OBJECT
public:
    explicit CCharacter(core::ImageContext& image, QWidget* parent = nullptr);
};

}  // namespace orvane::gui
