#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/tables/Compare.h"

namespace orvane::core::tables {

// Several changesets applied in order, as one: a load order of mods. Each field any of them
// changes is set once, to one value. Where mods change a field to different values, that is a
// conflict between them, settled by the order (the first or the last mod that changes the
// field), by a pick of the resolution file, or not at all (then nothing is to be written).
// Where the target holds a value of its own (none of the mods' before or after values), that is
// a conflict with the target, as a single changeset's, settled by --theirs or --ours.

struct StackMod {
    std::string name;  // the file, as the user named it
    const Sheet* sheet = nullptr;
};

// A table of the target: as allTables() names it, as bound to the image, and its records.
struct StackTarget {
    const Table* named = nullptr;
    const Table* bound = nullptr;
    const TableData* data = nullptr;
};

// Between mods that change a field to different values.
enum class StackOrder { Refuse, First, Last };

// A line of a resolution file: the value a field takes, a mod's (by its place from 1 or its
// file's name) or one given.
inline constexpr const char* kResolution = "resolution";
struct StackPick {
    int line = 0, record = 0;
    std::string table, key, field;
    std::string mod, value;  // one of them
};
// The picks of a sheet named "resolution" with the columns table, field, and mod or value (a
// name column is for people); nothing, with problems, when it is no resolution file.
std::optional<std::vector<StackPick>> resolutionPicks(const Sheet& sheet,
                                                      std::vector<Problem>& problems);

// Each mod's change of a field, in the order of the mods.
struct StackValue {
    std::size_t mod = 0;  // into the mods
    int line = 0, record = 0;
    std::string before, after;  // as the mod writes them
    std::int64_t value = 0;     // what `after` stands for
};
// A field mods change to different values, or whose value the resolution file picks.
struct StackConflict {
    std::string table, key, name, field;
    std::string target;  // the target's value
    std::vector<StackValue> values;
    // How it is settled: the value taken, and by what ("--last", "resolution line 3"); nothing
    // where it is not.
    std::optional<std::string> taken;
    std::string by;
    std::optional<std::size_t> winner;  // the mod whose value is taken
};

struct StackPlan {
    // Each with the file it is in: a mod's place, or mods.size() for the resolution file.
    std::vector<std::pair<std::size_t, Problem>> problems;
    std::vector<StackConflict> between;
    // The target's own edits, each with the mod whose change meets it.
    std::vector<std::pair<std::size_t, Conflict>> ownEdits;
    int alike = 0;  // fields several mods change, all to one value
    // One changeset of the whole stack: each field to be set once, its before value the
    // target's; empty where anything above is unsettled.
    Sheet merged;
    bool settled() const;
};

// The tables the mods name, in the order of allTables(); nothing, with problems (each with its
// mod), when one is no usable changeset.
std::optional<std::vector<const Table*>> stackTables(
    std::span<const StackMod> mods, std::vector<std::pair<std::size_t, Problem>>& problems);

// Sets the mods, in order, against the target (`targets`: every table stackTables names). Every
// row of every mod is checked as a single changeset's apply checks it, and every pick.
StackPlan planStack(std::span<const StackMod> mods, std::span<const StackTarget> targets,
                    StackOrder order, Settle ownEdits, const std::vector<StackPick>& picks);

// "items 1 ダガー, base_attack: the image holds 18; a.json 20, b.json 25"
std::string describe(const StackConflict& conflict, std::span<const StackMod> mods);

// The files of a mod list: one a line, in order; blank lines and lines starting with '#' (after
// spaces) are passed over, spaces at the ends of a line are not part of it. Read as a sheet's
// text is (UTF-8, or UTF-16 with a byte-order mark). Nothing, with the reason, where the text is
// no list (another encoding, control characters in a line).
std::optional<std::vector<std::string>> modListFiles(std::string_view bytes, std::string& error);

}  // namespace orvane::core::tables
