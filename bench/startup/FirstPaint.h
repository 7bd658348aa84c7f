#pragma once

#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace orvane::bench {

// Closes `window` once it has painted for the first time.
inline void quitAfterFirstPaint(QDialog& window) {
    struct Filter : QObject {
        QDialog* window;
        explicit Filter(QDialog* w) : QObject(w), window(w) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, window, [w = window] { w->done(0); });
            return false;
        }
    };
    window.installEventFilter(new Filter(&window));
}

}  // namespace orvane::bench
