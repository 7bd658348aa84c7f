#pragma once

class QPoint;
class QRect;
class QSize;
class QWidget;

namespace orvane::gui {

// Where a tool window whose frame is `frame` goes beside the window `owner` (its frame) on a
// screen whose free area is `room`: right of it, left of it, below it or above it, the first of
// these where it lies whole on the screen and off the owner; where none is, the one of them that
// covers the least of the owner. Each is moved into `room` as far as needed, so the window is
// always wholly on the screen (its top left, where it is larger than the screen).
QPoint toolWindowPlace(const QRect& owner, const QSize& frame, const QRect& room);

// Shows a tool window of a page or of the main window (the chapter map, the growth chart,
// where-used, the journal's window): where the user last moved a window of its kind in this
// session, else placed by toolWindowPlace beside the main window, on the screen that shows it
// (made smaller where it is larger than that screen); then raised. A window already on screen
// stays where it is.
void showToolWindow(QWidget* window, QWidget* owner);

// Moves `window` beside `owner`'s window as showToolWindow places it, without showing it.
void placeBeside(QWidget* window, QWidget* owner);

}  // namespace orvane::gui
