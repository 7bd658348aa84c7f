#pragma once

class QWidget;

namespace orvane::gui {

// Moves a page's tool window (the chapter map, the growth chart) beside the owner's window
// where the screen has room (right, then left, then below), else into the screen's bottom right
// corner: never over the page's top left, where its list and combo are.
void placeBeside(QWidget* window, QWidget* owner);

}  // namespace orvane::gui
