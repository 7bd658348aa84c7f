// The enemies table: every unit the image holds in the chapters' unit blocks, keyed by chapter,
// block and unit ("C10-B3-U00": the tenth chapter of the chapter list, its block 3, the block's
// first unit tag), named from EnemyList.txt where it names the unit. Chapters are numbered from
// 1 in the order of the chapter list, as the map files are (maps/10.png); blocks and units from
// 0, as the image holds them. The key is text no spreadsheet turns into a date or a number. A
// record is the unit record, its eight slot entries and the codes of its behaviour entries; the
// reference is the same place in the chapter's reference block. Restoring a chapter ("10" or
// "C10") is the enemy page's "本章还原".
#include <array>
#include <cstdio>
#include <memory>

#include "core/enemy/ChapterTable.h"
#include "core/enemy/EnemyList.h"
#include "core/enemy/EnemyRecord.h"
#include "core/enemy/UnitKey.h"
#include "core/enemy/UnitSearch.h"
#include "core/lists/NameLists.h"
#include "core/tables/SheetText.h"
#include "core/tables/UnitFields.h"

namespace orvane::core::tables {
namespace {

constexpr int kRecordBytes = unitrecord::kBytes;
constexpr int kSlotsBytes = unitrecord::kSlotCount * unitrecord::kSlotStride;  // 64

// A unit found, kept small: a table holds hundreds of them.
struct Unit {
    static constexpr std::int16_t kNoEntry = -1;
    int chapter, block, number;
    std::uint64_t position;   // record, from the image base
    std::uint64_t reference;  // the same place in the reference block
    // Where the code of each behaviour entry lies, from the record; kNoEntry for none.
    std::array<std::int16_t, unitsearch::kBehaviourSlots> behaviourAt;

    bool hasBehaviour(std::size_t n) const { return behaviourAt[n] != kNoEntry; }
};

std::span<const std::uint8_t, kRecordBytes> recordOf(std::span<const std::uint8_t> bytes) {
    return bytes.first<kRecordBytes>();
}

// A unit decoded: its record, slots and the codes of the behaviour entries it has.
struct Decoded {
    EnemyValues unit;
    std::array<EnemySlot, unitrecord::kSlotCount> slots{};
    std::array<int, unitsearch::kBehaviourSlots> behaviours{};
    std::array<bool, unitsearch::kBehaviourSlots> present{};
};

std::size_t slotAt(std::size_t k) { return kRecordBytes + k * unitrecord::kSlotStride; }

// The unit's fields in the table's order, each bound to its decoded value.
void walk(FieldWalk& w, Decoded& d) {
    namespace defs = enemydefs;
    unit::walkIdentity(w, d.unit);
    w(defs::kLevel, d.unit.level);
    w(defs::kHitPoints, d.unit.hitPoints);
    w(defs::kExperience, d.unit.experience);
    w(defs::kMaxHitPoints, d.unit.maxHitPoints);
    unit::walkModifiersSlotsAndHorse(w, d.unit);
    w(defs::kUnableToFight, d.unit.unableToFight);
    w(defs::kLightWound, d.unit.lightWound);
    w(defs::kUnknownStatus, d.unit.unknownStatus);
    unit::walkProficienciesAndSkills(w, d.unit);
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        EnemySlot& s = d.slots[static_cast<std::size_t>(k)];
        w.at(static_cast<int>(slotAt(static_cast<std::size_t>(k))) * 8);
        w("slot", k + 1, unitdefs::kSlotItem, s.item);
        w("slot", k + 1, defs::kUses, s.uses);
        w("slot", k + 1, defs::kDrop, s.drop);
        w("slot", k + 1, defs::kLocked, s.locked);
        w("slot", k + 1, defs::kSpecial, s.special);
    }
    for (int n = 0; n < unitsearch::kBehaviourSlots; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (d.present[i])
            w("behaviour", n + 1, defs::kBehaviour, d.behaviours[i]);
        else
            w.absent("behaviour", n + 1, defs::kBehaviour);
    }
}

Decoded read(const Unit& u, std::span<const std::uint8_t> bytes) {
    Decoded d;
    d.unit = decodeEnemy(recordOf(bytes));
    for (std::size_t k = 0; k < d.slots.size(); ++k)
        d.slots[k] = decodeEnemySlot(bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
    std::size_t code = kRecordBytes + kSlotsBytes;
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n) {
        d.present[n] = u.hasBehaviour(n);
        if (d.present[n]) d.behaviours[n] = bytes[code++];
    }
    return d;
}

void decodeUnit(const Unit& u, std::span<const std::uint8_t> bytes, Values& out) {
    Decoded d = read(u, bytes);
    FieldWalk w(out);
    walk(w, d);
}

void encodeUnitValues(const Unit& u, std::span<std::uint8_t> bytes, const Values& values) {
    Decoded d = read(u, bytes);
    FieldWalk w(values);
    walk(w, d);
    encodeEnemy(d.unit, bytes.first<kRecordBytes>());
    for (std::size_t k = 0; k < d.slots.size(); ++k)
        encodeEnemySlot(d.slots[k], bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
    std::size_t code = kRecordBytes + kSlotsBytes;
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n) {
        if (d.present[n]) bytes[code++] = static_cast<std::uint8_t>(d.behaviours[n]);
    }
}

std::vector<BitField> knownBitsOf(const Unit& u) {
    Decoded d;
    std::vector<BitField> bits = fieldBits([&d](FieldWalk& w) { walk(w, d); });
    // The fight and status flags are values of their bytes; a slot's flags are bits of its
    // bytes 2–4 the slot codec owns; the behaviour codes lie where the unit's entries are.
    bits.insert(bits.end(), {enemyfield::kUnableToFight, enemyfield::kStatus});
    for (int k = 0; k < unitrecord::kSlotCount; ++k)
        bits.push_back({(kRecordBytes + k * unitrecord::kSlotStride) * 8, 40});
    int code = kRecordBytes + kSlotsBytes;
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n) {
        if (u.hasBehaviour(n)) bits.push_back({8 * code++, 8});
    }
    return bits;
}

std::string unitKey(int chapter, int block, int unit) {
    return core::unitKey({chapter, block, unit});
}

// The chapter a text names: its number from 1 ("10"), or the key's form of it ("C10").
std::optional<int> chapterOf(std::string_view text) {
    if (!text.empty() && (text.front() == 'C' || text.front() == 'c')) text.remove_prefix(1);
    for (int c = 0; c < kChapterCount; ++c) {
        char number[16], padded[16];
        std::snprintf(number, sizeof number, "%d", c + 1);
        std::snprintf(padded, sizeof padded, "%02d", c + 1);
        if (text == number || text == padded) return c;
    }
    return std::nullopt;
}

// "9.3.2": the key as dumps wrote it before, the chapter counted from 0.
std::optional<std::string> explainOldKey(std::string_view text) {
    int chapter = 0, block = 0, unit = 0;
    char rest = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%d.%d.%d%c", &chapter, &block, &unit, &rest) != 3 ||
        chapter < 0 || chapter >= kChapterCount || block < 0 || unit < 0)
        return std::nullopt;
    return "an enemy key of the older form (chapters counted from 0): \"" + echoed(copy) +
           "\" is now written " + unitKey(chapter, block, unit) +
           "; dump the table again to get the keys of this version";
}

}  // namespace

// The units of an image, found when the table is bound to it; their names from EnemyList.txt
// are read once for all chapters when a name is first asked for: a command that names no unit
// (a diff of equal tables) never reads it.
struct FoundRecords {
    std::vector<Unit> units;
    // The place in `units` of the first unit of each unit block (in the order of kUnitBlocks),
    // and one past the last.
    std::vector<int> blockStart;
    std::string programDir;
    std::vector<std::string> names;  // each unit's, once one is asked for
    bool named = false;
    std::string namesProblem;        // EnemyList.txt there but not read
    std::optional<TableData> bound;  // the units' live records as binding read them

    Unit& operator[](int i) { return units[static_cast<std::size_t>(i)]; }
};

namespace {

Unit& unitOf(const Table& t, int i) { return (*t.found)[i]; }

// The enemies table over units found (or made up).
Table boundTable(std::shared_ptr<FoundRecords> found);

// Hands each run of a unit's record to `run`, in the record's order: the record, its slots and
// the behaviour codes it has.
template <class Run>
void forEachRun(const Unit& u, Run&& run) {
    run(Region{u.position, u.reference, kRecordBytes});
    run(Region{u.position + unitrecord::kSlotsAt, u.reference + unitrecord::kSlotsAt, kSlotsBytes});
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n) {
        if (!u.hasBehaviour(n)) continue;
        const auto at = static_cast<std::uint64_t>(u.behaviourAt[n]);
        run(Region{u.position + at, u.reference + at, 1});
    }
}

std::vector<Region> unitLayout(const Table& t, int i) {
    std::vector<Region> r;
    forEachRun(unitOf(t, i), [&r](const Region& run) { r.push_back(run); });
    return r;
}

bool takeBound(const Table& t, TableData& out) {
    std::optional<TableData>& bound = t.found->bound;
    if (!bound) return false;
    out = std::move(*bound);
    bound.reset();
    return true;
}

std::string unitName(const Table& t, int i) {
    FoundRecords& found = *t.found;
    if (!found.named) {
        found.named = true;
        found.names.resize(found.units.size());
        const auto sections =
            readEnemySections(found.programDir, chapterNames(), &found.namesProblem);
        for (std::size_t n = 0; n < found.units.size(); ++n) {
            const Unit& u = found.units[n];
            const auto& section = sections[static_cast<std::size_t>(u.chapter)];
            if (!section) continue;
            if (const auto entry = section->entryAt(u.block, u.number))
                found.names[n] = section->entries[static_cast<std::size_t>(*entry)];
        }
    }
    return found.names[static_cast<std::size_t>(i)];
}

std::string namesProblem(const Table& t) { return t.found ? t.found->namesProblem : std::string(); }

// The unit a key names, as the table writes it: its block's units are found by its place.
std::optional<int> findUnit(const Table& t, std::string_view key) {
    // As the table writes it: its letters upper case.
    const auto address = parseUnitKey(key);
    if (!address || key.find_first_of("cbu") != std::string_view::npos) return std::nullopt;
    const std::vector<int>& start = t.found->blockStart;
    for (std::size_t b = 0; b < kUnitBlocks.size(); ++b) {
        if (kUnitBlocks[b].chapter != address->chapter || kUnitBlocks[b].block != address->block)
            continue;
        const int at = start[b] + address->unit;
        if (at < start[b + 1]) return at;
    }
    return std::nullopt;
}

std::optional<Table> bindUnits(const ReadImage& read, std::uint64_t imageBase,
                               const std::string& programDir) {
    auto found = std::make_shared<FoundRecords>();
    found->programDir = programDir;
    std::vector<Unit>& units = found->units;
    units.reserve(1024);
    // The units' records are taken from the blocks as they are read, for the table's first
    // read: reading them again would read the blocks twice.
    TableData& data = found->bound.emplace();
    data.starts.reserve(units.capacity() + 1);
    bool boundWhole = true;
    std::vector<std::uint8_t> blockBytes;
    for (const UnitBlock& b : kUnitBlocks) {
        found->blockStart.push_back(static_cast<int>(units.size()));
        // The block, its end tag and the behaviour words of its last unit in one transfer:
        // the search for its units and their behaviour entries reads from it, not the image.
        const std::uint64_t from = imageBase + b.working;
        // Every byte is read over, and none is used where the read failed: room, not zeros.
        blockBytes.resize(b.length + 4 + kUnitSpan);
        const bool whole = read(from, blockBytes);
        const ReadAt inBlock = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            if (whole && at >= from && at - from + out.size() <= blockBytes.size()) {
                std::copy_n(blockBytes.begin() + static_cast<std::ptrdiff_t>(at - from), out.size(),
                            out.begin());
                return true;
            }
            return read(at, out);
        };
        const auto tags = findUnitTags(inBlock, from, 256, b.length + 4);
        for (std::size_t n = 0; n < tags.size(); ++n) {
            Unit& u = units.emplace_back();
            u.chapter = b.chapter;
            u.block = b.block;
            u.number = static_cast<int>(n);
            u.position = tags[n] - imageBase + unitsearch::kRecordAfterTag;
            u.reference = u.position - b.working + b.reference;
            // The unit's behaviour words straight from the block where it holds them.
            const std::uint64_t record = imageBase + u.position;
            const BehaviourSlots slots =
                whole && record >= from && record - from + kUnitSpan <= blockBytes.size()
                    ? findBehaviours(std::span<const std::uint8_t>(blockBytes)
                                         .subspan(static_cast<std::size_t>(record - from))
                                         .first<kUnitSpan>(),
                                     record)
                    : findBehaviours(inBlock, record);
            for (std::size_t k = 0; k < slots.size(); ++k) {
                u.behaviourAt[k] =
                    slots[k].present
                        ? static_cast<std::int16_t>(slots[k].position - imageBase - u.position)
                        : Unit::kNoEntry;
            }
            data.starts.push_back(data.bytes.size());
            forEachRun(u, [&](const Region& r) {
                const std::uint64_t at = imageBase + r.offset;
                boundWhole =
                    boundWhole && whole && at >= from && at - from + r.length <= blockBytes.size();
                if (!boundWhole) return;
                const auto place = blockBytes.begin() + static_cast<std::ptrdiff_t>(at - from);
                data.bytes.insert(data.bytes.end(), place,
                                  place + static_cast<std::ptrdiff_t>(r.length));
            });
        }
    }
    data.starts.push_back(data.bytes.size());
    data.bytes.shrink_to_fit();
    // Where a block could not be read whole, the records are read from the image.
    if (!boundWhole) found->bound.reset();
    found->blockStart.push_back(static_cast<int>(units.size()));
    return boundTable(std::move(found));
}

// One unit with every behaviour entry, its codes after its record and slots: where each field
// lies, without an image.
std::optional<Table> sampleUnit() {
    auto found = std::make_shared<FoundRecords>();
    Unit& u = found->units.emplace_back();
    u.chapter = u.block = u.number = 0;
    u.position = u.reference = 0;
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n)
        u.behaviourAt[n] = static_cast<std::int16_t>(unitrecord::kSlotsAt + kSlotsBytes + n);
    found->blockStart = {0, 1};
    return boundTable(std::move(found));
}

std::pair<std::string, int> unitPart(std::size_t run) {
    if (run == 0) return {"record", 0};
    if (run == 1) return {"record", unitrecord::kSlotsAt};  // the slot entries at record + 176
    return {"behaviour entry " + std::to_string(run - 1) + " code", 0};
}

Table boundTable(std::shared_ptr<FoundRecords> found) {
    Table t = enemiesTable();
    t.count = static_cast<int>(found->units.size());
    t.found = std::move(found);
    TableFunctions& f = t.functions;
    f.bind = nullptr;
    f.layout = &unitLayout;
    f.displayName = &unitName;
    f.decode = [](const Table& table, int i, std::span<const std::uint8_t> bytes, Values& out) {
        decodeUnit(unitOf(table, i), bytes, out);
    };
    f.encode = [](const Table& table, int i, std::span<std::uint8_t> bytes, const Values& v) {
        encodeUnitValues(unitOf(table, i), bytes, v);
    };
    f.knownBits = [](const Table& table, int i) { return knownBitsOf(unitOf(table, i)); };
    f.key = [](const Table& table, int i) {
        const Unit& u = unitOf(table, i);
        return unitKey(u.chapter, u.block, u.number);
    };
    f.find = &findUnit;
    f.takeBound = &takeBound;
    f.namesProblem = &namesProblem;
    f.label = [](const Table& table, int i) {
        return chapterNames()[static_cast<std::size_t>(unitOf(table, i).chapter)];
    };
    return t;
}

// A chapter alone restores its blocks, as "本章还原" does.
std::optional<std::vector<Region>> restoreChapter(std::string_view key) {
    if (const auto c = chapterOf(key)) return chapterBlocks(*c);
    return std::nullopt;
}

// Whether the search for units stops inside these bytes of the run of block `run`: at its end tag.
bool endsInRun(std::size_t run, std::span<const std::uint8_t> bytes) {
    const std::size_t searched =
        std::min<std::size_t>(kUnitBlocks[run].length + 8, bytes.size()) & ~std::size_t{3};
    for (std::size_t i = 0; i + 4 <= searched; i += 4) {
        if (bytes[i] == 't' && bytes[i + 1] == 'e' && bytes[i + 2] == 'a' && bytes[i + 3] == 'm')
            return true;
    }
    return false;
}

}  // namespace

const Table& enemiesTable() {
    static const Table t = [] {
        Table e;
        e.name = "enemies";
        e.fields = listFields([](FieldWalk& w) {
            Decoded d;
            d.present.fill(true);
            walk(w, d);
        });
        e.restoreAll = chapterBlocks(-1);
        e.keyForm = "C<chapter>-B<block>-U<unit> (chapters 01–41 in the order of the chapter list)";
        // A chapter alone restores its blocks, as "本章还原" does.
        e.functions.restoreKey = &restoreChapter;
        e.functions.explainKey = &explainOldKey;
        // Each block and the words after it, with the behaviour words of a unit that ends it:
        // all that finding its units and reading them reads, where the end tag stands at most
        // one word past the block's length (the search for units stops at it, and every unit
        // record lies before it).
        for (const UnitBlock& b : kUnitBlocks)
            e.foundIn.push_back({b.working, b.reference, b.length + 8 + kUnitSpan});
        e.functions.closed = &endsInRun;
        e.labelColumn = "chapter";
        e.functions.bind = &bindUnits;
        e.functions.sample = &sampleUnit;
        e.functions.part = &unitPart;
        return e;
    }();
    return t;
}

std::vector<Region> chapterBlocks(int chapter) {
    std::vector<Region> out;
    for (const UnitBlock& b : kUnitBlocks) {
        if (chapter < 0 || b.chapter == chapter) out.push_back({b.working, b.reference, b.length});
    }
    return out;
}

}  // namespace orvane::core::tables
