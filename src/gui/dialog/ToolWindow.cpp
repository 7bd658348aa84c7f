/*
 * Places a tool window at the first candidate spot where its whole frame fits the owner's screen.
 * Without an owner the window stays where it is.
 */
#include "gui/dialog/ToolWindow.h"

#include <QScreen>
#include <QWidget>

namespace orvane::gui {

void placeBeside(QWidget* window, QWidget* owner) {
    if (!owner) return;
    const QRect page = owner->window()->frameGeometry();
    const QSize size = window->frameGeometry().size();
    const QRect room =
        owner->screen() ? owner->screen()->availableGeometry() : QRect(page.topLeft(), size);
    const auto fits = [&](QPoint at) { return room.contains(QRect(at, size)); };
    // QRect::right() is the last pixel inside: a page at 100, 800 wide, has right() 899, so the
    // window starts at 907.
    const QPoint candidates[] = {{page.right() + 8, page.top()},
                                 {page.left() - size.width() - 8, page.top()},
                                 {page.left(), page.bottom() + 8}};
    QPoint at(room.right() - size.width(), room.bottom() - size.height());
    for (const QPoint& c : candidates) {
        if (fits(c)) {
            at = c;
            break;
        }
    }
    window->move(at);
}

}  // namespace orvane::gui
