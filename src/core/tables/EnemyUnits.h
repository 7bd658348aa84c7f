#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/enemy/EnemyRecord.h"
#include "core/enemy/UnitKey.h"
#include "core/enemy/UnitSearch.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {

// The enemies table bound to one image: the units found in its unit blocks, each with where its
// record and its behaviour codes lie. The enemy page, the command line, the Python module and
// the comparisons all bind through `bindEnemies`; a unit is read with `decodeUnit` and written
// with `encodeUnit` over its `runs()`: by `unitEdit` for the page, by the table's codec (the
// same two, with the table's fields walked over the values) for `apply`.

// A unit found, kept small: a table holds hundreds of them.
struct FoundUnit {
    static constexpr std::int16_t kNoEntry = -1;
    int chapter = 0, block = 0, number = 0;
    std::uint64_t position = 0;   // record, from the image base
    std::uint64_t reference = 0;  // the same place in the reference block
    // Where the code of each behaviour entry lies, from the record; kNoEntry for none.
    std::array<std::int16_t, unitsearch::kBehaviourSlots> behaviourAt{};

    bool hasBehaviour(std::size_t n) const { return behaviourAt[n] != kNoEntry; }
    UnitAddress address() const { return {chapter, block, number}; }
    // The unit's runs in the record's order: the record, its slot entries and the codes of the
    // behaviour entries it has (written last: a code may lie inside the record).
    std::vector<Region> runs() const;
};

// What the enemy page and `apply` write of a unit: its record, its slots and the codes of the
// behaviour entries it has.
struct EnemyUnitValues {
    EnemyValues unit;
    std::array<EnemySlot, unitrecord::kSlotCount> slotEntries{};
    std::array<int, unitsearch::kBehaviourSlots> behaviours{};
    std::array<bool, unitsearch::kBehaviourSlots> present{};
};

// A unit's values from its runs as read, joined in the order of runs().
EnemyUnitValues decodeUnit(const FoundUnit& unit, std::span<const std::uint8_t> bytes);
// Writes `values` into the unit's runs as read (joined); every other bit stays as read.
void encodeUnit(const FoundUnit& unit, const EnemyUnitValues& values,
                std::span<std::uint8_t> bytes);

// A run of the image with the bytes to write there.
struct RunWrite {
    Region region;  // from the image base
    std::vector<std::uint8_t> bytes;
};
// The one encoder of a unit edit: its values in, its runs with their bytes out, in the order
// they are to be staged in the journal (a code inside the record lands last). `asRead` is the
// unit's runs as read, joined.
std::vector<RunWrite> unitEdit(const FoundUnit& unit, std::span<const std::uint8_t> asRead,
                               const EnemyUnitValues& values);

// The units an image holds, as a bound enemies table keeps them; their names from
// EnemyList.txt are read once for all chapters when a name is first asked for: a command that
// names no unit (a diff of equal tables) never reads it.
class EnemyUnits {
public:
    int count() const { return static_cast<int>(m_units.size()); }
    const FoundUnit& operator[](int i) const { return m_units[static_cast<std::size_t>(i)]; }
    // The unit at an address, where the blocks bound hold it.
    std::optional<int> indexOf(const UnitAddress& address) const;
    std::string key(int i) const;
    std::string name(int i);
    // Why the names could not all be read (EnemyList.txt there but unreadable), once asked.
    const std::string& namesProblem() const { return m_namesProblem; }
    // The live records as binding read them, handed over once (see Table::takeBound).
    bool takeBound(TableData& out);

private:
    friend std::optional<Table> bindEnemies(const ReadImage&, std::uint64_t, const std::string&,
                                            std::span<const std::size_t>);
    friend Table sampleUnitTable();
    std::vector<FoundUnit> m_units;
    // For each unit block (in the order of kUnitBlocks) where bound, the place in m_units of
    // its first unit and one past its last; unbound blocks hold none.
    std::vector<std::pair<int, int>> m_blockUnits;
    std::string m_programDir;
    std::vector<std::string> m_names;  // each unit's, once one is asked for
    bool m_named = false;
    std::string m_namesProblem;
    std::optional<TableData> m_bound;  // the units' live records as binding read them
};

// The one bind: the enemies table with the units found in the image (`read` reads at absolute
// positions; `base` is where the game data begins). `blocks` (places in kUnitBlocks) limits the
// search to those blocks, as the enemy page reads one; empty, every block is searched. Every
// block is read in one transfer with its end tag and the behaviour words of its last unit,
// whose records the first read of the table takes. Nothing only where nothing can be had.
std::optional<Table> bindEnemies(const ReadImage& read, std::uint64_t base,
                                 const std::string& programDir,
                                 std::span<const std::size_t> blocks = {});
// The units of a bound enemies table.
EnemyUnits& unitsOf(const Table& bound);

// Of the unbound enemies table:
// One unit with every behaviour entry, its codes after its record and slots: where each field
// lies, without an image.
Table sampleUnitTable();
// Of the bytes of the run of block `run` (as `foundIn` lists them): whether the search for
// units stops inside them, at the block's end tag.
bool unitSearchStops(std::size_t run, std::span<const std::uint8_t> bytes);
// What restoring a key copies: a chapter ("10" or "C10") restores its blocks; nothing else.
std::optional<std::vector<Region>> restoreChapterKey(std::string_view key);
// Why a text that is no key was refused, where it is a key of the older form ("9.3.2").
std::optional<std::string> explainOldEnemyKey(std::string_view text);

}  // namespace orvane::core::tables
