/*
 * Finds journal entries that began but have no end mark, restores the bytes they had replaced, and
 * records the outcome in the journal. A look at the journal's end comes first, then a reading of
 * the entries without their bytes, and then each unfinished entry is loaded whole just before it
 * is handled. For each entry the order is check, write, sync, mark, so a stop at any point leaves
 * it either still unfinished or truly settled. The overload taking a path opens the image and
 * hands it to the one that does the work.
 */
#include "core/journal/Recovery.h"

#include "core/journal/Journal.h"

namespace orvane::core::journal {

namespace {

// The operation as the user knows it: an undo or redo is named by the edit it takes back or
// makes again, and said to be one.
std::string named(const Interrupted& op) {
    const std::string quoted = "\"" + op.operation + "\"";
    return op.kind == Kind::Undo   ? "undo of " + quoted
           : op.kind == Kind::Redo ? "redo of " + quoted
                                   : quoted;
}

// Whether every byte of the region holds what the entry found there or what it wrote: the
// state an interrupted write can leave, and no other.
bool onlyEntrysBytes(ImageFile& image, const Region& r) {
    // Both sides are indexed by the length of the before-bytes, so the after-bytes must be at
    // least as long.
    std::vector<std::uint8_t> now(r.before.size());
    if (!image.read(r.position, now)) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // With before 10 20 and after 11 21, an image holding 11 20 is a half-made write and
        // passes; 11 22 fails, since 22 is in neither.
        if (now[i] != r.before[i] && now[i] != r.after[i]) return false;
    }
    return true;
}

}  // namespace

bool Rollback::write(ImageFile& image, std::uint64_t position,
                     std::span<const std::uint8_t> bytes) {
    return image.write(position, bytes, ImageFile::WriteKey{});
}

std::string Recovery::describe() const {
    std::vector<std::string> parts;
    // What the image holds after each: the state before the interrupted operation, which for
    // an undo is the edit still in force, for a redo the edit still undone.
    for (const Interrupted& op : rolledBack)
        parts.push_back("the interrupted " + named(op) +
                        " was rolled back: the image is as it was before" +
                        (op.kind == Kind::Undo   ? ", with \"" + op.operation + "\" still in force"
                         : op.kind == Kind::Redo ? ", with \"" + op.operation + "\" still undone"
                                                 : std::string()));
    for (const Interrupted& op : leftAsIs)
        parts.push_back("the interrupted " + named(op) +
                        " was not rolled back, because its regions have been changed since; they "
                        "were left as they are");
    for (const std::string* more : {&error, &notice}) {
        if (!more->empty()) parts.push_back(*more);
    }
    // Stays empty when nothing was found, which callers use as "no notice".
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : "; ") + part;
    return out;
}

Recovery recover(ImageFile& image, const std::string& programDir) {
    Recovery result;
    if (!mayBeInterrupted(programDir, image.path())) return result;
    const History history = readHistory(programDir, image.path(), false);
    if (!history.problem.empty()) return result;
    std::vector<const Entry*> begun;
    // Newest first matters where entries overlap: if one wrote 1 to 2 and a later one 2 to 3, the
    // later gives back 2, which the earlier then recognises as its own. The other way round, 3
    // would look foreign to the earlier entry.
    for (auto it = history.entries.rbegin(); it != history.entries.rend(); ++it) {
        if (it->state == State::Begun) begun.push_back(&*it);
    }
    if (begun.empty()) return result;
    // A size that cannot be read counts as 0, so it fails to match a journal kept for a non-empty
    // image and nothing is written.
    const std::uint64_t size = image.size().value_or(0);
    if (history.imageSize != size || history.imagePath != platform::absolutePath(image.path())) {
        result.error = "an interrupted edit was journaled for an image of " +
                       std::to_string(history.imageSize) + " bytes; this one was not touched";
        return result;
    }
    std::string error;
    for (const Entry* e : begun) {
        const auto whole = readEntryAt(programDir, image.path(), e->offset);
        if (!whole) {
            result.error = "the interrupted " + named({e->operation, e->kind}) +
                           " cannot be read from the journal";
            return result;
        }
        // All regions are checked before the first write: one foreign byte leaves the whole entry
        // as it is.
        bool intact = true;
        for (const Region& r : whole->regions) intact = intact && onlyEntrysBytes(image, r);
        if (intact) {
            bool back = true;
            // The write stands before the && so that a failed region does not keep the remaining
            // ones from being tried.
            for (const Region& r : whole->regions)
                back = Rollback::write(image, r.position, r.before) && back;
            // The sync must come before the mark, or the journal could call an entry rolled back
            // while its bytes were not yet on disk. On failure the entry stays unmarked, and a
            // later run accepts regions already restored, as they hold before-bytes.
            if (!back || !image.sync()) {
                result.error = "the interrupted " + named({e->operation, e->kind}) +
                               " could not be put back (" + image.errorString() +
                               "); it will be tried again the next time the image is opened";
                return result;
            }
        }
        auto writer = Writer::open(programDir, image.path(), size, error, result.notice);
        if (!writer || !writer->mark(e->id, intact ? Kind::RolledBack : Kind::LeftAsIs, true)) {
            result.error = "the journal cannot record that " +
                           std::string(e->kind == Kind::Edit ? "" : "the ") +
                           named({e->operation, e->kind}) + " was put back (" +
                           (writer ? writer->error() : error) + ")";
            return result;
        }
        (intact ? result.rolledBack : result.leftAsIs).push_back({e->operation, e->kind});
    }
    return result;
}

Recovery recover(const std::string& imagePath, const std::string& programDir) {
    if (!mayBeInterrupted(programDir, imagePath)) return {};
    OpenError why = OpenError::None;
    auto image = ImageFile::open(imagePath, OpenMode::ReadWrite, &why);
    if (!image) {
        Recovery result;
        // A lock held elsewhere is reported as busy, without an error text.
        if (why == OpenError::Locked) {
            result.busy = true;
            return result;
        }
        result.error = "an edit of " + imagePath +
                       " was interrupted and cannot be rolled back now: the image cannot be opened "
                       "for writing";
        return result;
    }
    Recovery result = recover(*image, programDir);
    // An earlier error is kept over a failed close, as it says more about the image's state.
    if (!image->close() && result.error.empty()) result.error = image->errorString();
    return result;
}

}  // namespace orvane::core::journal
