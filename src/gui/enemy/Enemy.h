#pragma once

#include "platform/Page.h"

namespace orvane::gui {

// The enemy page (dialog template 155).
class CEnemy : public Page {
    Q_OBJECT
public:
    explicit CEnemy(core::ImageContext& image, QWidget* parent = nullptr);
};

}  // namespace orvane::gui
