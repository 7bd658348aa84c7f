#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Finding the edit after which the game went wrong: the image is taken, through journaled undos
// and redos, to the state halfway between a good one and a bad one; the user tries it in the
// game and answers good or bad, until one edit is left. What a bisect knows is kept in a small
// file beside the image's journal.
namespace orvane::core::history {

struct BisectStep {
    bool ok = false;
    std::string error;              // why nothing (more) was done
    std::string notice;             // an interrupted operation put back
    std::vector<std::string> done;  // the operations undone or redone on the way
    bool back = false;              // whether `done` were undone (else redone)
    int position = 0;               // the edits since the good state in force now
    int total = 0;                  // the edits between the good state and the start
    int stepsLeft = 0;              // answers still needed
    bool found = false;             // one edit is left: the first bad one
    std::uint64_t firstBad = 0;     // its number in history (1 the newest edit)
    std::string firstBadOperation;
    std::string atOperation;  // the newest edit in force now, since the good state
};

// Starts a bisect between the state at `good` and the one at `bad` (a checkpoint's name or an
// edit's number; empty: the image now). Refused while one is under way, and where undo and
// redo cannot reach both states.
BisectStep bisectStart(const std::string& imagePath, const std::string& programDir,
                       const std::string& good, const std::string& bad);
// The user's answer for the state the image is in now.
BisectStep bisectAnswer(const std::string& imagePath, const std::string& programDir, bool good);
// Takes the image back to the state the bisect started from and ends it.
BisectStep bisectReset(const std::string& imagePath, const std::string& programDir);

// The file a bisect of the image is kept in.
std::string bisectPath(const std::string& programDir, const std::string& imagePath);

}  // namespace orvane::core::history
