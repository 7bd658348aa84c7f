#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/journal/Journal.h"
#include "core/journal/Undo.h"

// Checkpoints, and going back or forth to one (or to the state right after an entry) through
// undo and redo.
namespace orvane::core::history {

struct CheckpointResult {
    bool ok = false;
    std::uint64_t id = 0;  // the checkpoint's entry
    std::string error;     // why none was made
    std::string notice;    // an interrupted operation put back, a journal set aside
};
// Marks the state the image is in now as the checkpoint `name`: a journal entry that writes
// nothing. Refused for a name that cannot be one or that a checkpoint of the image's journal
// has already; the image is held while the journal is read and written, so that two at once
// cannot both take one name.
CheckpointResult makeCheckpoint(const std::string& imagePath, const std::string& programDir,
                                const std::string& name);

// How many edits undo (back) or redo (forth) take the image to the state at a point.
struct Way {
    int back = 0, forth = 0;
    std::string error;  // why it cannot be reached by undo and redo
    std::vector<std::uint64_t>
        sinceEdits;  // the edits in force now that the point lacks, oldest first
};
// The way to `point` (a checkpoint's name or an edit's number) from the state now. Refused
// where the journal cannot tell (see readTimeline), and where the edits undone after the point
// were followed by new ones (redo cannot bring them back).
Way wayTo(const std::string& imagePath, const std::string& programDir, const std::string& point);

// Goes to `point` through undo (back true) or redo: refused when the way lies the other way.
journal::UndoResult goTo(const std::string& imagePath, const std::string& programDir,
                         const std::string& point, bool back, bool force);

}  // namespace orvane::core::history
