#pragma once

#include <QListWidget>

namespace orvane::gui {

// The templates' list box: a list widget that can keep room above its rows, where a find bar
// lies while it is open, so that no row is hidden under the bar.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;
    void setTopRoom(int pixels) { setViewportMargins(0, pixels, 0, 0); }
};

}  // namespace orvane::gui
