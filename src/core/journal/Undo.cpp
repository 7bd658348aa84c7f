#include "core/journal/Undo.h"

#include <algorithm>
#include <cstdio>

#include "core/image/ImageFile.h"
#include "core/journal/Edit.h"
#include "core/journal/Journal.h"
#include "core/journal/Recovery.h"

namespace orvane::core::journal {

namespace {

// What a region holds once the writes planned before it in the same batch are made.
std::vector<std::uint8_t> holds(ImageFile& image, const Region& region,
                                const std::vector<Region>& planned) {
    std::vector<std::uint8_t> bytes(region.after.size());
    image.read(region.position, bytes);
    for (const Region& p : planned) {
        const std::uint64_t lo = std::max(p.position, region.position);
        const std::uint64_t hi =
            std::min(p.position + p.after.size(), region.position + bytes.size());
        for (std::uint64_t at = lo; at < hi; ++at)
            bytes[at - region.position] = p.after[at - p.position];
    }
    return bytes;
}

std::string describeRegion(const Region& r, const std::string& operation) {
    char text[96];
    std::snprintf(text, sizeof text, "0x%llX (%zu bytes)",
                  static_cast<unsigned long long>(r.position), r.after.size());
    return std::string("the region at ") + text + " of \"" + operation +
           "\" has changed since; nothing was changed";
}

UndoResult takeBackOrRedo(const std::string& imagePath, const std::string& programDir, int count,
                          bool force, bool redoing) {
    UndoResult result;
    auto image = ImageFile::open(imagePath, OpenMode::ReadWrite);
    if (!image) {
        result.error = "the image cannot be opened, or another process is using it";
        return result;
    }
    // An operation that never ended is put back first: what follows sees the image and the
    // history agree.
    const Recovery earlier = recover(*image, programDir);
    result.notice = earlier.describe();
    if (!earlier.error.empty()) {
        result.error = earlier.error;
        return result;
    }
    // The newest entries without their bytes, as far back as the chosen edits; then only those
    // are read whole.
    const History history =
        readNewest(programDir, imagePath, {redoing ? Reach::For::Redo : Reach::For::Undo, count});
    if (!history.problem.empty()) {
        result.error = "the journal cannot be read (" + history.problem + "); nothing was changed";
        return result;
    }
    // The journal's positions belong to the image it was kept for: a file of another size at
    // the same path (cut short, or the other accepted size) is never written, --force or not.
    const std::uint64_t size = image->size().value_or(0);
    if (history.exists &&
        (history.imageSize != size || history.imagePath != platform::absolutePath(imagePath))) {
        result.error = "the image is " + std::to_string(size) +
                       " bytes, but the journal was kept for an image of " +
                       std::to_string(history.imageSize) + " bytes at " + history.imagePath +
                       ": nothing was changed";
        return result;
    }
    const std::vector<EditState> states = editStates(history.entries);
    std::vector<const Entry*> ids;
    if (redoing) {
        // The undone edits come back in the order they were first made.
        for (const EditState& s : states) {
            if (s.redoable && static_cast<int>(ids.size()) < count) ids.push_back(s.edit);
        }
    } else {
        for (auto it = states.rbegin(); it != states.rend(); ++it) {
            if (it->applied() && static_cast<int>(ids.size()) < count) ids.push_back(it->edit);
        }
    }
    if (ids.empty()) {
        result.error = redoing ? "nothing to redo" : "nothing to undo";
        return result;
    }
    // Entries lost to damage after an edit may have changed the same bytes since, or undone it:
    // the edit is not taken back or made again on a guess.
    for (const Entry* e : ids) {
        for (const Damage& d : history.damaged) {
            if (d.to > e->offset && !force) {
                result.error =
                    "the journal is damaged after \"" + e->operation + "\" (bytes " +
                    std::to_string(d.from) + "-" + std::to_string(d.to) +
                    " cannot be read), so what was written since is not known; nothing was "
                    "changed (--force takes it " +
                    (redoing ? "redone" : "back") + " all the same)";
                return result;
            }
        }
    }
    std::vector<Entry> loaded;
    for (const Entry* e : ids) {
        auto whole = readEntryAt(programDir, imagePath, e->offset);
        if (!whole) {
            result.error = "the journal cannot be read";
            return result;
        }
        loaded.push_back(std::move(*whole));
    }
    std::vector<const Entry*> chosen;
    for (const Entry& e : loaded) chosen.push_back(&e);
    // Every region is checked before anything is written.
    std::vector<std::vector<Region>> batches;
    std::vector<Region> planned;
    for (const Entry* e : chosen) {
        std::vector<Region> batch;
        for (auto r = e->regions.rbegin(); r != e->regions.rend(); ++r) {
            const std::vector<std::uint8_t>& expected = redoing ? r->before : r->after;
            const std::vector<std::uint8_t> now = holds(*image, *r, planned);
            if (now != expected && !force) {
                result.error = describeRegion(*r, e->operation);
                return result;
            }
            Region back{r->position, now, redoing ? r->after : r->before};
            planned.push_back(back);
            batch.push_back(std::move(back));
        }
        batches.push_back(std::move(batch));
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        Edit edit(*image, programDir, chosen[i]->operation, redoing ? Kind::Redo : Kind::Undo,
                  chosen[i]->id);
        for (Region& r : batches[i]) edit.add(std::move(r));
        const CommitResult c = edit.commit();
        if (!c.notice.empty()) result.notice += (result.notice.empty() ? "" : "; ") + c.notice;
        if (!c.ok) {
            // Undos made before this one stand; this one changed nothing, or says what it left.
            result.error = c.journalFailed
                               ? "cannot write the journal (" + c.error + "); nothing" +
                                     (result.done.empty() ? "" : " more") + " was changed"
                               : c.failure();
            return result;
        }
        result.done.push_back(chosen[i]->operation);
    }
    result.ok = image->close();
    if (!result.ok) result.error = "closing the image failed";
    return result;
}

}  // namespace

UndoResult undo(const std::string& imagePath, const std::string& programDir, int count,
                bool force) {
    return takeBackOrRedo(imagePath, programDir, count, force, false);
}

UndoResult redo(const std::string& imagePath, const std::string& programDir, int count,
                bool force) {
    return takeBackOrRedo(imagePath, programDir, count, force, true);
}

UndoResult clearJournal(const std::string& imagePath, const std::string& programDir) {
    UndoResult result;
    OpenError why = OpenError::None;
    auto image = ImageFile::open(imagePath, OpenMode::ReadWrite, &why);
    const bool writable = image.has_value();
    // An image that cannot be written has no edit in progress; its lock is still taken, and an
    // interrupted operation that could not be rolled back keeps its journal.
    if (!image && why != OpenError::Locked && !mayBeInterrupted(programDir, imagePath))
        image = ImageFile::open(imagePath, OpenMode::Read, &why);
    if (!image) {
        result.error = why == OpenError::Locked
                           ? "the image is in use by another process (an edit may be being "
                             "written); the journal was not cleared"
                           : "an interrupted edit cannot be rolled back, because the image cannot "
                             "be opened for writing; the journal was not cleared";
        return result;
    }
    if (writable) {
        const Recovery earlier = recover(*image, programDir);
        result.notice = earlier.describe();
        if (!earlier.error.empty()) {
            result.error = earlier.error + "; the journal was not cleared";
            return result;
        }
    }
    if (!clear(programDir, imagePath)) {
        result.error = journalPath(programDir, imagePath) + " cannot be removed";
        return result;
    }
    result.ok = true;
    return result;
}

std::string nextUndo(const std::string& imagePath, const std::string& programDir) {
    const History history = readNewest(programDir, imagePath, {Reach::For::Undo, 1});
    const std::vector<EditState> states = editStates(history.entries);
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        if (it->applied()) return it->edit->operation;
    }
    return {};
}

std::string nextRedo(const std::string& imagePath, const std::string& programDir) {
    const History history = readNewest(programDir, imagePath, {Reach::For::Redo, 1});
    for (const EditState& s : editStates(history.entries)) {
        if (s.redoable) return s.edit->operation;
    }
    return {};
}

}  // namespace orvane::core::journal
