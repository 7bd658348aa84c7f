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
#include "core/tables/EnemyUnits.h"
#include "core/tables/SheetText.h"
#include "core/tables/UnitFields.h"

namespace orvane::core::tables {
namespace {

constexpr int kRecordBytes = unitrecord::kBytes;
constexpr int kSlotsBytes = unitrecord::kSlotCount * unitrecord::kSlotStride;  // 64

std::span<const std::uint8_t, kRecordBytes> recordOf(std::span<const std::uint8_t> bytes) {
    return bytes.first<kRecordBytes>();
}

using Decoded = EnemyUnitValues;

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
        EnemySlot& s = d.slotEntries[static_cast<std::size_t>(k)];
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

void decodeValues(const FoundUnit& u, std::span<const std::uint8_t> bytes, Values& out) {
    Decoded d = decodeUnit(u, bytes);
    FieldWalk w(out);
    walk(w, d);
}

void encodeValues(const FoundUnit& u, std::span<std::uint8_t> bytes, const Values& values) {
    Decoded d = decodeUnit(u, bytes);
    FieldWalk w(values);
    walk(w, d);
    encodeUnit(u, d, bytes);
}

std::vector<BitField> knownBitsOf(const FoundUnit& u) {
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

std::vector<Region> FoundUnit::runs() const {
    std::vector<Region> r{
        {position, reference, kRecordBytes},
        {position + unitrecord::kSlotsAt, reference + unitrecord::kSlotsAt, kSlotsBytes}};
    for (std::size_t n = 0; n < behaviourAt.size(); ++n) {
        if (!hasBehaviour(n)) continue;
        const auto at = static_cast<std::uint64_t>(behaviourAt[n]);
        r.push_back({position + at, reference + at, 1});
    }
    return r;
}

EnemyUnitValues decodeUnit(const FoundUnit& u, std::span<const std::uint8_t> bytes) {
    Decoded d;
    d.unit = decodeEnemy(recordOf(bytes));
    for (std::size_t k = 0; k < d.slotEntries.size(); ++k)
        d.slotEntries[k] =
            decodeEnemySlot(bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
    std::size_t code = kRecordBytes + kSlotsBytes;
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n) {
        d.present[n] = u.hasBehaviour(n);
        if (d.present[n]) d.behaviours[n] = bytes[code++];
    }
    return d;
}

void encodeUnit(const FoundUnit& u, const EnemyUnitValues& d, std::span<std::uint8_t> bytes) {
    encodeEnemy(d.unit, bytes.first<kRecordBytes>());
    for (std::size_t k = 0; k < d.slotEntries.size(); ++k)
        encodeEnemySlot(d.slotEntries[k], bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
    std::size_t code = kRecordBytes + kSlotsBytes;
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n) {
        if (u.hasBehaviour(n)) bytes[code++] = static_cast<std::uint8_t>(d.behaviours[n]);
    }
}

std::vector<RunWrite> unitEdit(const FoundUnit& unit, std::span<const std::uint8_t> asRead,
                               const EnemyUnitValues& values) {
    std::vector<std::uint8_t> bytes(asRead.begin(), asRead.end());
    encodeUnit(unit, values, bytes);
    std::vector<RunWrite> out;
    std::size_t at = 0;
    for (const Region& r : unit.runs()) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        out.push_back({r, {from, from + static_cast<std::ptrdiff_t>(r.length)}});
        at += r.length;
    }
    return out;
}

std::optional<int> EnemyUnits::indexOf(const UnitAddress& address) const {
    const auto b = unitBlockIndex(address.chapter, address.block);
    if (!b || address.unit < 0 || *b >= m_blockUnits.size()) return std::nullopt;
    const auto [first, end] = m_blockUnits[*b];
    if (address.unit >= end - first) return std::nullopt;
    return first + address.unit;
}

std::string EnemyUnits::key(int i) const { return core::unitKey((*this)[i].address()); }

std::string EnemyUnits::name(int i) {
    if (!m_named) {
        m_named = true;
        m_names.resize(m_units.size());
        const auto sections = readEnemySections(m_programDir, chapterNames(), &m_namesProblem);
        for (std::size_t n = 0; n < m_units.size(); ++n) {
            const FoundUnit& u = m_units[n];
            const auto& section = sections[static_cast<std::size_t>(u.chapter)];
            if (!section) continue;
            if (const auto entry = section->entryAt(u.block, u.number))
                m_names[n] = section->entries[static_cast<std::size_t>(*entry)];
        }
    }
    return m_names[static_cast<std::size_t>(i)];
}

bool EnemyUnits::takeBound(TableData& out) {
    if (!m_bound) return false;
    out = std::move(*m_bound);
    m_bound.reset();
    return true;
}

EnemyUnits& unitsOf(const Table& bound) { return *bound.units; }

namespace {

std::pair<std::string, int> unitRunPart(std::size_t run) {
    if (run == 0) return {"record", 0};
    if (run == 1) return {"record", unitrecord::kSlotsAt};  // the slot entries at record + 176
    return {"behaviour entry " + std::to_string(run - 1) + " code", 0};
}

// The enemies table over units found (or made up).
Table boundTable(std::shared_ptr<EnemyUnits> units) {
    Table t = enemiesTable();
    t.count = units->count();
    t.units = std::move(units);
    TableFunctions& f = t.functions;
    f.layout = [](const Table& table, int i) { return unitsOf(table)[i].runs(); };
    f.displayName = [](const Table& table, int i) { return unitsOf(table).name(i); };
    f.decode = [](const Table& table, int i, std::span<const std::uint8_t> bytes, Values& out) {
        decodeValues(unitsOf(table)[i], bytes, out);
    };
    f.encode = [](const Table& table, int i, std::span<std::uint8_t> bytes, const Values& v) {
        encodeValues(unitsOf(table)[i], bytes, v);
    };
    f.knownBits = [](const Table& table, int i) { return knownBitsOf(unitsOf(table)[i]); };
    return t;
}

}  // namespace

std::optional<Table> bindEnemies(const ReadImage& read, std::uint64_t imageBase,
                                 const std::string& programDir,
                                 std::span<const std::size_t> blocks) {
    auto found = std::make_shared<EnemyUnits>();
    found->m_programDir = programDir;
    found->m_blockUnits.assign(kUnitBlocks.size(), {0, 0});
    std::vector<FoundUnit>& units = found->m_units;
    units.reserve(blocks.empty() ? 1024 : 16 * blocks.size());
    // The units' records are taken from the blocks as they are read, for the table's first
    // read: reading them again would read the blocks twice.
    TableData& data = found->m_bound.emplace();
    data.starts.reserve(units.capacity() + 1);
    bool boundWhole = true;
    std::vector<std::uint8_t> blockBytes;
    const auto bindBlock = [&](std::size_t index) {
        const UnitBlock& b = kUnitBlocks[index];
        const int first = static_cast<int>(units.size());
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
            FoundUnit& u = units.emplace_back();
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
                        : FoundUnit::kNoEntry;
            }
            data.starts.push_back(data.bytes.size());
            for (const Region& r : u.runs()) {
                const std::uint64_t at = imageBase + r.offset;
                boundWhole =
                    boundWhole && whole && at >= from && at - from + r.length <= blockBytes.size();
                if (!boundWhole) break;
                const auto place = blockBytes.begin() + static_cast<std::ptrdiff_t>(at - from);
                data.bytes.insert(data.bytes.end(), place,
                                  place + static_cast<std::ptrdiff_t>(r.length));
            }
        }
        found->m_blockUnits[index] = {first, static_cast<int>(units.size())};
    };
    if (blocks.empty()) {
        for (std::size_t b = 0; b < kUnitBlocks.size(); ++b) bindBlock(b);
    } else {
        for (const std::size_t b : blocks) {
            if (b < kUnitBlocks.size()) bindBlock(b);
        }
    }
    data.starts.push_back(data.bytes.size());
    data.bytes.shrink_to_fit();
    // Where a block could not be read whole, the records are read from the image.
    if (!boundWhole) found->m_bound.reset();
    return boundTable(std::move(found));
}

Table sampleUnitTable() {
    auto found = std::make_shared<EnemyUnits>();
    FoundUnit& u = found->m_units.emplace_back();
    for (std::size_t n = 0; n < u.behaviourAt.size(); ++n)
        u.behaviourAt[n] = static_cast<std::int16_t>(unitrecord::kSlotsAt + kSlotsBytes + n);
    found->m_blockUnits.assign(kUnitBlocks.size(), {0, 0});
    found->m_blockUnits[0] = {0, 1};
    return boundTable(std::move(found));
}

// A chapter alone restores its blocks, as "本章还原" does.
std::optional<std::vector<Region>> restoreChapterKey(std::string_view key) {
    if (const auto c = chapterOf(key)) return chapterBlocks(*c);
    return std::nullopt;
}

std::optional<std::string> explainOldEnemyKey(std::string_view text) { return explainOldKey(text); }

bool unitSearchStops(std::size_t run, std::span<const std::uint8_t> bytes) {
    const std::size_t searched =
        std::min<std::size_t>(kUnitBlocks[run].length + 8, bytes.size()) & ~std::size_t{3};
    for (std::size_t i = 0; i + 4 <= searched; i += 4) {
        if (bytes[i] == 't' && bytes[i + 1] == 'e' && bytes[i + 2] == 'a' && bytes[i + 3] == 'm')
            return true;
    }
    return false;
}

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
        // Each block and the words after it, with the behaviour words of a unit that ends it:
        // all that finding its units and reading them reads, where the end tag stands at most
        // one word past the block's length (the search for units stops at it, and every unit
        // record lies before it).
        for (const UnitBlock& b : kUnitBlocks)
            e.foundIn.push_back({b.working, b.reference, b.length + 8 + kUnitSpan});
        e.labelColumn = "chapter";
        e.functions.part = &unitRunPart;
        return e;
    }();
    return t;
}

std::vector<Region> chapterBlocks(int chapter) {
    std::vector<Region> out;
    const std::span<const UnitBlock> blocks =
        chapter < 0 ? std::span<const UnitBlock>(kUnitBlocks) : unitBlocksOf(chapter);
    for (const UnitBlock& b : blocks) out.push_back({b.working, b.reference, b.length});
    return out;
}

}  // namespace orvane::core::tables
