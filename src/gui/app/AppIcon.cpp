/*
 * Draws three concentric discs and gathers the drawing at three sizes into one icon.
 */
#include "gui/app/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace orvane::gui {

void paintAppIcon(QPainter& p, qreal size) {
    p.setRenderHint(QPainter::Antialiasing);
    // A disc with a shield-coloured ring: the image being edited.
    p.setBrush(QColor(40, 70, 140));
    p.setPen(Qt::NoPen);
    // The half-pixel inset keeps the smoothed edge inside the square.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    p.setBrush(QColor(220, 180, 60));
    p.drawEllipse(QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.4));
    p.setBrush(QColor(40, 70, 140));
    p.drawEllipse(QRectF(size * 0.42, size * 0.42, size * 0.16, size * 0.16));
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined; without this the corners outside the disc could
        // show garbage.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintAppIcon(p, size);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace orvane::gui
