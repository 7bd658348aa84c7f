#include "gui/dialog/ToolWindow.h"

#include <QEvent>
#include <QHash>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orvane::gui {

namespace {

constexpr int kGap = 8;  // between the owner's frame and the tool window's

// Where the user left a moved tool window (its frame's top left), by its kind, for the rest of
// the session.
QHash<QString, QPoint>& movedPlaces() {
    static QHash<QString, QPoint> places;
    return places;
}

// The frame the window manager last drew around a tool window: the best guess for one that it
// has not framed yet (the system forgets a window's frame while it is hidden).
QMargins& knownToolFrame() {
    static QMargins frame;
    return frame;
}

QString kindOf(const QWidget* window) {
    return QString::fromLatin1(window->metaObject()->className());
}

QMargins frameMargins(const QWidget* w) {
    const QRect inner = w->geometry(), outer = w->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QPoint inside(QPoint at, const QSize& frame, const QRect& room) {
    at.setX(
        std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
    at.setY(
        std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    return at;
}

// Puts the window's frame at `frameAt`, given the frame it has or is expected to get: the inside
// is placed, which the system does alike whether or not it knows the frame yet.
void putFrameAt(QWidget* window, QPoint frameAt, const QMargins& frame) {
    window->setGeometry(QRect(frameAt + QPoint(frame.left(), frame.top()), window->size()));
}

// Keeps the place a window was put at. When the frame becomes known, a frame guessed short is
// mended (the window moved wholly onto the screen); when the window is hidden somewhere else than
// it was put, the user moved it there, and that place is kept for the next window of its kind.
class PlaceKeeper : public QObject {
public:
    static constexpr const char* kName = "orvane-place-keeper";
    explicit PlaceKeeper(QWidget* window) : QObject(window) {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }
    QPoint placedAt;        // the inside's top left
    bool settling = false;  // placed, its frame not yet known

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow()) return false;
        if (event->type() == QEvent::Hide) {
            if (!settling && window->geometry().topLeft() != placedAt)
                movedPlaces().insert(kindOf(window), window->frameGeometry().topLeft());
            settling = false;
        } else if (settling && window->isVisible() &&
                   window->frameGeometry() != window->geometry()) {
            settling = false;
            const QMargins frame = frameMargins(window);
            knownToolFrame() = frame;
            // From where the inside was put, not from where the system says the window is now,
            // which may be a moment behind.
            const QPoint meant = placedAt - QPoint(frame.left(), frame.top());
            const QSize outer = window->size().grownBy(frame);
            if (const QScreen* screen = window->screen()) {
                const QPoint at = inside(meant, outer, screen->availableGeometry());
                if (at != meant) {
                    putFrameAt(window, at, frame);
                    placedAt = at + QPoint(frame.left(), frame.top());
                }
            }
        }
        return false;
    }
};

PlaceKeeper* keeperOf(QWidget* window) {
    // Found by its name: a class without its own meta-object cannot be told apart by type.
    if (auto* keeper = window->findChild<QObject*>(QLatin1String(PlaceKeeper::kName),
                                                   Qt::FindDirectChildrenOnly))
        return static_cast<PlaceKeeper*>(keeper);
    return new PlaceKeeper(window);
}

}  // namespace

QPoint toolWindowPlace(const QRect& owner, const QSize& frame, const QRect& room) {
    const QPoint candidates[] = {
        {owner.right() + 1 + kGap, owner.top()},
        {owner.left() - kGap - frame.width(), owner.top()},
        // Below and above at the owner's right edge, and over the owner at its bottom right:
        // where one cannot help covering some of it, the list and the drop-down at the top left
        // of every page stay clear.
        {owner.right() + 1 - frame.width(), owner.bottom() + 1 + kGap},
        {owner.right() + 1 - frame.width(), owner.top() - kGap - frame.height()},
        {owner.right() + 1 - frame.width(), owner.bottom() + 1 - frame.height()},
    };
    QPoint best;
    qint64 leastCovered = -1;
    for (const QPoint& c : candidates) {
        const QPoint at = inside(c, frame, room);
        const QRect covered = QRect(at, frame).intersected(owner);
        const qint64 area = covered.isEmpty() ? 0 : qint64{covered.width()} * covered.height();
        if (area == 0) return at;
        // Of two that cover as much, the one further right leaves more of the page's left.
        if (leastCovered < 0 || area < leastCovered ||
            (area == leastCovered && at.x() > best.x())) {
            best = at;
            leastCovered = area;
        }
    }
    return best;
}

void placeBeside(QWidget* window, QWidget* owner) {
    if (!owner) return;
    const QWidget* main = owner->window();
    const QScreen* screen = main->screen() ? main->screen() : window->screen();
    const QRect room = screen ? screen->availableGeometry() : main->frameGeometry();
    // The window's own frame where it has one now, else the last a tool window had, else the
    // main window's, which the same manager draws.
    QMargins frame = frameMargins(window);
    if (frame.isNull()) frame = knownToolFrame();
    if (frame.isNull()) frame = frameMargins(main);
    // Larger than the screen: made to fit it, as far as the window lets itself be made smaller.
    const QSize fits = room.size().shrunkBy(frame);
    if (window->width() > fits.width() || window->height() > fits.height())
        window->resize(std::min(window->width(), fits.width()),
                       std::min(window->height(), fits.height()));
    const QSize outer = window->size().grownBy(frame);
    QPoint at = toolWindowPlace(main->frameGeometry(), outer, room);
    if (const auto moved = movedPlaces().constFind(kindOf(window)); moved != movedPlaces().cend())
        at = inside(*moved, outer, room);
    putFrameAt(window, at, frame);
    PlaceKeeper* keeper = keeperOf(window);
    keeper->placedAt = window->geometry().topLeft();
    keeper->settling = true;
}

void showToolWindow(QWidget* window, QWidget* owner) {
    if (!window->isVisible()) placeBeside(window, owner);
    window->show();
    window->raise();
}

}  // namespace orvane::gui
