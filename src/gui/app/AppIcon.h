#pragma once

#include <QIcon>

namespace orvane::gui {

// The program's icon, drawn at run time so that no image file has to ship with it.
QIcon appIcon();

}  // namespace orvane::gui
