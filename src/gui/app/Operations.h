#pragma once

#include <QString>
#include <string>

namespace orvane::gui {

// The questions and answers of undo and redo, in the main window and the journal's window.
inline const char* const kUndoQuestion = "撤销“%1”？";
inline const char* const kNothingToUndo = "没有可以撤销的修改。";
inline const char* const kUndoFailed = "无法撤销：%1";
inline const char* const kRedoQuestion = "重做“%1”？";
inline const char* const kNothingToRedo = "没有可以重做的修改。";
inline const char* const kRedoFailed = "无法重做：%1";

// A journaled operation's name in the editor's words. The editor names its own edits in Chinese;
// the command line's ("apply items.tsv: 3 items", "restore enemies 4", "patch import x.dat") and
// those of earlier versions ("职业能力修改: class 12") are put in the same words here.
QString operationLabel(const std::string& operation);

// Why the journal refused an undo or a redo, in the editor's words where the reason is one of
// the journal's usual ones; its own words otherwise.
QString undoFailureLabel(const std::string& reason);

}  // namespace orvane::gui
