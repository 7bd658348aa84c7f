#pragma once

#include <QIcon>

class QPainter;

namespace orvane::gui {

// The program's icon, drawn at run time so that no image file has to ship with it.
QIcon appIcon();

// Draws the icon into a square of `size` at the painter's origin: the window's icon and the
// installed icon files (PNG and SVG) come from this one drawing.
void paintAppIcon(QPainter& painter, qreal size);

}  // namespace orvane::gui
