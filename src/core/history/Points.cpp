/*
 * Marks states of an image as named entries in its journal and works out how undo or redo can
 * reach such a state again. The way is found by comparing two lists of edit ids, those in force at
 * the point and those in force now, and the step counts that come out are handed to the journal's
 * undo or redo. Working out the way changes nothing; only making a checkpoint or going to a point
 * writes.
 */
#include "core/history/Points.h"

#include <algorithm>
#include <ctime>

#include "core/history/Timeline.h"
#include "core/image/ImageFile.h"
#include "core/tables/TableImage.h"

namespace orvane::core::history {

using journal::Entry;
using journal::Kind;

CheckpointResult makeCheckpoint(const std::string& imagePath, const std::string& programDir,
                                const std::string& name) {
    CheckpointResult result;
    if (auto problem = checkpointNameProblem(name)) {
        result.error = *problem;
        return result;
    }
    // What the checkpoint marks is what the image holds: an interrupted edit is put back first.
    auto image = tables::openImageForHistory(imagePath, programDir, result.notice, result.error);
    if (!image) return result;
    const journal::History history = journal::readHistory(programDir, imagePath, false);
    // The name is looked up only after the image is opened, so no entry is written for a name
    // already taken.
    if (findCheckpoint(history.entries, name)) {
        result.error = "the image has a checkpoint \"" + name + "\" already";
        return result;
    }
    Entry entry;
    entry.kind = Kind::Checkpoint;
    entry.time = static_cast<std::int64_t>(std::time(nullptr));
    entry.operation = name;
    std::string error, notice;
    auto writer =
        journal::Writer::open(programDir, imagePath, image->file.size().value_or(0), error, notice);
    // Joined before the writer is checked, so that what opening the journal did is reported even
    // when no writer came of it; an earlier notice is kept in front.
    if (!notice.empty()) result.notice += (result.notice.empty() ? "" : "; ") + notice;
    if (!writer) {
        result.error = error;
        return result;
    }
    // Closing has to succeed as well before the checkpoint counts as made. The id is read from the
    // entry only afterwards, since nothing here sets it before the append.
    if (!writer->append(entry, true) || !writer->close()) {
        result.error = "Journal: " + writer->error();
        return result;
    }
    result.ok = true;
    result.id = entry.id;
    return result;
}

namespace {

// The edits in force, oldest first.
std::vector<std::uint64_t> inForce(const std::vector<Entry>& entries) {
    // Ids are compared rather than numbers in history, because a number shifts as newer edits are
    // added.
    std::vector<std::uint64_t> ids;
    for (const journal::EditState& s : journal::editStates(entries)) {
        if (s.applied()) ids.push_back(s.edit->id);
    }
    return ids;
}

}  // namespace

Way wayTo(const std::string& imagePath, const std::string& programDir, const std::string& point) {
    Way way;
    const Timeline timeline = readTimeline(programDir, imagePath, point);
    if (!timeline) {
        way.error = timeline.error;
        return way;
    }
    // Which edits were in force at the point needs every edit before it: the whole journal.
    const journal::History all = journal::readHistory(programDir, imagePath, false);
    std::vector<Entry> upTo;
    for (const Entry& e : all.entries) {
        // The point's own entry is included, so a point that is an edit means the state right
        // after it.
        if (e.offset <= timeline.point->offset) upTo.push_back(e);
    }
    const std::vector<std::uint64_t> then = inForce(upTo), now = inForce(all.entries);
    // The length of the shared beginning of both lists; this form of mismatch stops at the end of
    // the shorter one, so either may be empty.
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(then.begin(), then.end(), now.begin(), now.end()).first - then.begin());
    // Everything in force at the point still is, so undoing the rest is enough. With 1, 2 then and
    // 1, 2, 5, 6 now, common is 2, back is 2 and sinceEdits holds 5, 6. Equal lists also end here,
    // with back 0.
    if (common == then.size()) {
        way.back = static_cast<int>(now.size() - common);
        way.sinceEdits.assign(now.begin() + static_cast<std::ptrdiff_t>(common), now.end());
        return way;
    }
    // Nothing newer is in force, only edits missing. With 1, 2, 3 then and 1 now, two are wanted,
    // and the redoable ones must begin with 2, 3. With 1, 4 now, neither branch fits and the way
    // is refused.
    if (common == now.size()) {
        // Forth: the edits the point had must be the ones redo makes again, in its order.
        std::vector<std::uint64_t> redoable;
        for (const journal::EditState& s : journal::editStates(all.entries)) {
            if (s.redoable) redoable.push_back(s.edit->id);
        }
        const std::size_t wanted = then.size() - common;
        if (redoable.size() >= wanted &&
            std::equal(then.begin() + static_cast<std::ptrdiff_t>(common), then.end(),
                       redoable.begin())) {
            way.forth = static_cast<int>(wanted);
            return way;
        }
    }
    way.error = "edits undone after " + pointName(point) +
                " were followed by new ones, so undo and redo cannot reach its state (diff --since "
                "shows what differs, revert puts records back)";
    return way;
}

journal::UndoResult goTo(const std::string& imagePath, const std::string& programDir,
                         const std::string& point, bool back, bool force) {
    journal::UndoResult result;
    const Way way = wayTo(imagePath, programDir, point);
    const std::string named = pointName(point);
    if (!way.error.empty()) {
        result.error = way.error;
        return result;
    }
    // Already in the point's state: success in either direction, with no undo or redo run.
    if (way.back == 0 && way.forth == 0) {
        result.ok = true;
        return result;
    }
    if (back && way.back == 0) {
        result.error = "the image is before " + named + ": redo --to reaches it";
        return result;
    }
    if (!back && way.forth == 0) {
        result.error = "the image is after " + named + ": undo --to reaches it";
        return result;
    }
    return back ? journal::undo(imagePath, programDir, way.back, force)
                : journal::redo(imagePath, programDir, way.forth, force);
}

}  // namespace orvane::core::history
