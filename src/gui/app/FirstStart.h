#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace orvane::gui {

// The first start of an installed editor: its own directory for the user (`homeDir`) has neither
// name list. Offers the demo lists shipped in `sharedDir`, saying where the game's own lists go,
// and copies them (never over a file) when the user agrees. Returns whether lists were copied.
bool offerDemoLists(QWidget* owner, const QString& homeDir, const QString& sharedDir);

// The first start of an installed editor that knows no image (none named, none remembered) and
// whose directory for the user holds neither name list: offers to make the demo image and the
// demo lists there, as `orvane-cli demo` does, saying where the game's own lists go. Returns the
// image's path when the user agreed and it was made (or was there); a failure is said.
std::optional<QString> offerDemoImage(QWidget* owner, const QString& homeDir);

}  // namespace orvane::gui
