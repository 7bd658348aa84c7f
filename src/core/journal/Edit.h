#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/image/ImageFile.h"
#include "core/journal/Journal.h"

namespace orvane::core::journal {

// How a commit ended.
struct CommitResult {
    bool ok = false;
    bool journalFailed = false;  // nothing was written: the journal could not be
    bool restored = false;       // a write failed and the image was put back as it was
    // The image holds the whole operation, but the journal could not mark it done: the entry
    // stays unmarked and is rolled back the next time the image is opened.
    bool complete = false;
    std::string error;  // why, in a few words
    // Said once, whatever the outcome: an interrupted earlier operation put back, a journal
    // set aside (in English, for the command line).
    std::string notice;
    bool rolledBackEarlier = false;  // the notice tells of an interrupted operation put back
    // Why it failed and what that left, in a sentence for the command line: nothing written,
    // put back, complete but to be rolled back, or maybe partly changed.
    std::string failure() const;
};

// The one way into the image: one user operation, however many regions it writes. The regions
// are staged with what the image holds there now; commit() first puts back any earlier
// operation that never ended, appends the journal entry and forces it to the disk, then writes,
// syncs the image and marks the entry done. A write that fails puts back what was written
// before it and marks the entry rolled back; a kill at any point leaves an entry without its
// mark, which the next opening of the image rolls back. Regions that would not change are left out;
// an operation that changes nothing writes nothing, not even a journal entry. Regions may overlap
// (an enemy's behaviour code can lie inside its record): the one staged later wins where they meet,
// as if each were written in turn, and the entry keeps one region for the bytes they share.
class Edit {
public:
    Edit(ImageFile& image, std::string programDir, std::string operation, Kind kind = Kind::Edit,
         std::uint64_t target = 0);

    // Stages `data` for `position` (absolute). False when the bytes there could not be read.
    bool add(std::uint64_t position, std::span<const std::uint8_t> data);
    // The same, taking the bytes as they are instead of a copy.
    bool add(std::uint64_t position, std::vector<std::uint8_t>&& data);
    // Stages a region whose before bytes are known already (those of the image before the edit).
    void add(Region region);

    // Whether commit() forces the image's bytes to the disk before it returns (the default).
    // A record confirm does without: its journal entry is on the disk already, and the system
    // writes the record out soon enough; an undo of an entry whose bytes never reached the
    // image is refused, as for any region that does not hold what the entry wrote.
    void setSyncImage(bool sync) { m_syncImage = sync; }

    CommitResult commit();

private:
    bool m_syncImage = true;
    ImageFile& m_image;
    std::string m_programDir;
    Entry m_entry;
    // Staged regions by position, to find overlaps without a walk over them all (a patch
    // import stages thousands). Merged-away regions are left empty and dropped at commit.
    std::map<std::uint64_t, std::size_t> m_byPosition;
};

}  // namespace orvane::core::journal
