#pragma once

#include "platform/Page.h"

namespace orvane::gui {

// The weapon and item page (dialog template 132).
class CItem : public Page {
    Q_OBJECT
public:
    explicit CItem(core::ImageContext& image, QWidget* parent = nullptr);
};

}  // namespace orvane::gui
