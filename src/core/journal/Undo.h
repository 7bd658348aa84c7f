#pragma once

#include <string>
#include <vector>

namespace orvane::core::journal {

struct UndoResult {
    bool ok = false;
    std::vector<std::string> done;  // the operations undone or redone, in order
    std::string error;              // why nothing (more) was done
    std::string notice;             // an interrupted operation put back, a journal set aside
};

// Undoes the newest `count` edits not yet undone, newest first: each region gets its before
// bytes back, but only where it still holds the bytes the edit wrote; otherwise nothing at all
// is changed and the region is named (`force` writes regardless). Each undo is journaled.
UndoResult undo(const std::string& imagePath, const std::string& programDir, int count,
                bool force = false);

// Writes undone edits again, oldest undone first, with the same check (the region must still
// hold what the edit found there).
UndoResult redo(const std::string& imagePath, const std::string& programDir, int count,
                bool force = false);

// Empties the journal of the image (removes its file) while holding the image as an edit does:
// refused while another process has the image (an edit may be being written, and its entry is
// what puts the image back should it be killed); an operation that was interrupted is rolled
// back first, so that no mix is left without the journal that could put it back. `done` is
// empty; `error` says why the journal was kept.
UndoResult clearJournal(const std::string& imagePath, const std::string& programDir);

// The operation the next undo would take back, or empty when there is none.
std::string nextUndo(const std::string& imagePath, const std::string& programDir);
// The operation the next redo would make again, or empty when there is none.
std::string nextRedo(const std::string& imagePath, const std::string& programDir);

}  // namespace orvane::core::journal
