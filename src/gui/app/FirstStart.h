#pragma once

#include <QString>

class QWidget;

namespace orvane::gui {

// The first start of an installed editor: its own directory for the user (`homeDir`) has neither
// name list. Offers the demo lists shipped in `sharedDir`, saying where the game's own lists go,
// and copies them (never over a file) when the user agrees. Returns whether lists were copied.
bool offerDemoLists(QWidget* owner, const QString& homeDir, const QString& sharedDir);

}  // namespace orvane::gui
