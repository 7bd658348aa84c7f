#pragma once

#include <QString>
#include <string>

namespace orvane::gui {

// A journaled operation's name in the editor's words. The editor names its own edits in Chinese;
// the command line's ("apply items.tsv: 3 items", "restore enemies 4", "patch import x.dat") and
// those of earlier versions ("职业能力修改: class 12") are put in the same words here.
QString operationLabel(const std::string& operation);

// Why the journal refused an undo or a redo, in the editor's words where the reason is one of
// the journal's usual ones; its own words otherwise.
QString undoFailureLabel(const std::string& reason);

}  // namespace orvane::gui
