#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/tables/Compare.h"

namespace orvane::core::tables {

// A mod looked at field by field against the image it would change, before anything is taken:
// what the editor's review window shows. The mod is a changeset, a second image (its edits
// against its own reference copies) or a patch (what it writes, against the target's reference
// copies); each is first made a changeset's rows, then set against the target as apply sets
// them.

// How a field of the target stands to the mod's change.
enum class ReviewState {
    New,       // the target holds the mod's before value: taking it changes the field
    Already,   // the target holds the mod's after value already
    Conflict,  // the target holds another value
    OwnEdit,   // (a patch) the target's own edit of the field, which taking it would replace
};

struct ReviewRow {
    const Table* table = nullptr;  // as allTables() lists it
    std::string key, name, chapter, field;
    std::string target, before, after;  // as a changeset writes them
    std::int64_t afterValue = 0;        // the value `after` stands for in the field
    ReviewState state = ReviewState::New;
};

// The rows of a changeset set against the target (`read`, its game data at `base`), in the
// changeset's order; every row checked as apply checks it. Nothing where the changeset has
// problems (then listed in `problems`) or the target cannot be read (`problems` empty). Where
// `beforeIsReference`, the before values are the target's reference copies' (a patch): a target
// that holds neither value holds an edit of its own.
std::optional<std::vector<ReviewRow>> reviewChangeset(const Sheet& sheet, const ReadSource& read,
                                                      std::uint64_t base,
                                                      const std::string& programDir,
                                                      std::vector<Problem>& problems,
                                                      bool beforeIsReference = false);

// A second image's own edits, against its reference copies, as a changeset's rows: what
// `diff IMAGE -o FILE` writes. Nothing on a short read.
std::optional<Sheet> imageChanges(const ReadSource& read, std::uint64_t base,
                                  const std::string& programDir);

// What a patch (laid over the target by `patched`) would change in the target (`plain`), as a
// changeset's rows whose before values are the target's reference copies'. Nothing on a short
// read.
std::optional<Sheet> patchChanges(const ReadSource& plain, const ReadSource& patched,
                                  std::uint64_t base, const std::string& programDir);

// The chosen rows as a changeset that changes each field from the value the target held when it
// was reviewed: applied (settled as Refuse), a field that has changed since is a conflict and
// nothing is written.
Sheet chosenChangeset(const std::vector<const ReviewRow*>& rows);

// A changeset's changes as the bytes to write, every record's runs in its order (absolute
// positions): the same checks as apply's; nothing written by it. Problems and conflicts are
// listed; `writes` is then empty.
struct ImageWrites {
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> writes;
    std::size_t records = 0;
    std::vector<Problem> problems;
    std::vector<Conflict> conflicts;
    bool unreadable = false;
};
ImageWrites changesetWrites(const Sheet& sheet, const ReadSource& read, std::uint64_t base,
                            const std::string& programDir, Settle settle);

}  // namespace orvane::core::tables
