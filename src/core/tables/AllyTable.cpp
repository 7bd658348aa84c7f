// The allies table as data: each ally's character record, its eight item slots, its inventory
// where it has one and its growth record, with the ranges of the ally page. A record is the
// ally's whole block followed by its growth record, so that restoring one copies what the
// page's "还原" copies and a diff sees every byte of the block.
#include <algorithm>

#include "core/character/AllyEdit.h"
#include "core/character/CharacterRecord.h"
#include "core/character/CharacterTable.h"
#include "core/lists/NameLists.h"
#include "core/tables/GrowthFields.h"
#include "core/tables/UnitFields.h"

namespace orvane::core::tables {
namespace {

using chartable::kRecordInBlock;

// The ally number indexes kRows unchecked, so callers must pass one that the table's count covers.
const AllyRow& row(int ally) { return chartable::kRows[static_cast<std::size_t>(ally)]; }

// The regions are joined in the order listed, and growthAt relies on the block coming first at its
// full length. The backups are reached in opposite ways: kBackupDistance is subtracted for the
// block, kGrowthBackupDistance added for the growth record.
std::vector<Region> layout(const Table&, int ally) {
    const AllyRow& r = row(ally);
    const std::uint64_t growth = chartable::growthOffset(r.growthIndex);
    return {{r.blockOffset(), r.blockOffset() - chartable::kBackupDistance,
             static_cast<std::size_t>(r.blockLength)},
            {growth, growth + chartable::kGrowthBackupDistance, growthfield::kBytes}};
}

// Where a place of the image (from the image base) lies in the joined record: in the block, or
// in the growth record after it.
std::size_t inRecord(int ally, std::uint64_t place) {
    std::size_t at = 0;
    for (const Region& r : layout(alliesTable(), ally)) {
        if (place >= r.offset && place < r.offset + r.length)
            return at + static_cast<std::size_t>(place - r.offset);
        at += r.length;
    }
    return at;  // never: every part lies in the block or is the growth record
}

// Offsets inside the joined record, as the ally's edit places its parts.
std::size_t recordAt() { return kRecordInBlock; }
std::size_t slotAt(const AllyPlaces& p, int k) {
    return recordAt() +
           static_cast<std::size_t>(p.itemSlots[static_cast<std::size_t>(k)] - p.record);
}
std::size_t inventoryAt(const AllyPlaces& p, int k) {
    return recordAt() +
           static_cast<std::size_t>(p.inventory[static_cast<std::size_t>(k)] - p.record);
}
std::size_t growthAt(int ally) { return static_cast<std::size_t>(row(ally).blockLength); }

// An ally decoded for the table: its edit's values, and where its parts lie.
struct Ally {
    AllyValues v;
    AllyPlaces places;
    std::size_t growthAt = 0;  // where the growth record follows the block
};

// The ally's fields in the table's order, each bound to its decoded value.
void walk(FieldWalk& w, Ally& a) {
    CharacterValues& unit = a.v.unit;
    w.at(static_cast<int>(recordAt()) * 8);
    unit::walkIdentity(w, unit);
    w(allydefs::kLevel, unit.level);
    w(allydefs::kExperience, unit.experience);
    w(allydefs::kPersonalHitPoints, unit.personalHitPoints);
    unit::walkModifiersSlotsAndHorse(w, unit);
    unit::walkProficienciesAndSkills(w, unit);
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        SlotEntry& s = a.v.itemSlots[static_cast<std::size_t>(k)];
        w.at(static_cast<int>(slotAt(a.places, k)) * 8);
        w("slot", k + 1, unitdefs::kSlotItem, s.item);
        w("slot", k + 1, k == 0 ? allydefs::kFirstSlotUses : allydefs::kSlotUses, s.uses);
        w("slot", k + 1, allydefs::kLocked, s.locked);
    }
    for (int k = 0; k < inventory::kMaxEntries; ++k) {
        InventoryEntry& e = a.v.inventory[static_cast<std::size_t>(k)];
        w.at(static_cast<int>(inventoryAt(a.places, k)) * 8);
        if (k < a.places.entries) {
            w("inventory", k + 1, unitdefs::kSlotItem, e.item);
            w("inventory", k + 1, allydefs::kInventoryUses, e.uses);
        } else {
            w.absent("inventory", k + 1, unitdefs::kSlotItem);
            w.absent("inventory", k + 1, allydefs::kInventoryUses);
        }
    }
    w.at(static_cast<int>(a.growthAt) * 8);
    growth::walk(w, a.v.growth);
}

Ally placed(int ally) {
    Ally a;
    a.places = allyPlaces(ally);
    a.growthAt = growthAt(ally);
    return a;
}

// The ally's parts out of its joined record, every inventory entry it has among them.
AllyBytes parts(int ally, const AllyPlaces& p, std::span<const std::uint8_t> record) {
    AllyBytes b;
    const auto take = [&](std::uint64_t place, std::span<std::uint8_t> into) {
        const auto from = record.subspan(inRecord(ally, place), into.size());
        std::copy(from.begin(), from.end(), into.begin());
    };
    take(p.record, b.record);
    for (std::size_t k = 0; k < b.itemSlots.size(); ++k) take(p.itemSlots[k], b.itemSlots[k]);
    b.entries = p.entries;
    for (std::size_t k = 0; k < static_cast<std::size_t>(b.entries); ++k)
        take(p.inventory[k], b.inventory[k]);
    take(p.growth, b.growth);
    return b;
}

void decode(const Table&, int ally, std::span<const std::uint8_t> bytes, Values& out) {
    Ally a = placed(ally);
    a.v = decodeAlly(parts(ally, a.places, bytes));
    FieldWalk w(out);
    walk(w, a);
}

// The values through the ally's one edit, whose runs land in the joined record where they lie.
void encode(const Table&, int ally, std::span<std::uint8_t> bytes, const Values& values) {
    Ally a = placed(ally);
    const AllyBytes asRead = parts(ally, a.places, bytes);
    a.v = decodeAlly(asRead);
    FieldWalk w(values);
    walk(w, a);
    for (const ImageRun& run : allyRuns(ally, encodeAlly(a.v, asRead)))
        std::copy(run.bytes.begin(), run.bytes.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(inRecord(ally, run.offset)));
}

std::vector<BitField> knownBits(const Table&, int ally) {
    Ally a = placed(ally);
    std::vector<BitField> bits = fieldBits([&a](FieldWalk& w) { walk(w, a); });
    // The lock is a byte that holds 4, not a bit of its own.
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        const BitField& lock = slotfield::kLockByte;
        bits.push_back({lock.start + static_cast<int>(slotAt(a.places, k)) * 8, lock.width});
    }
    return bits;
}

}  // namespace

const Table& alliesTable() {
    static const Table t{
        .name = "allies",
        .count = chartable::kAllies,
        .firstNumber = 0,
        .restoreAll = {{chartable::kTableOffset, chartable::kBackupOffset, chartable::kTableBytes},
                       {chartable::kGrowthOffset, chartable::kGrowthBackupOffset,
                        chartable::kGrowthTableBytes}},
        .fields = listFields([](FieldWalk& w) {
            Ally a = placed(0);
            a.places.entries = inventory::kMaxEntries;
            walk(w, a);
        }),
        .functions = {
            .layout = &layout,
            .displayName = [](const Table&, int number) { return nameAt(allyNames(), number); },
            .decode = &decode,
            .encode = &encode,
            .knownBits = &knownBits,
            .part = [](std::size_t run) -> std::pair<std::string, int> {
                // Bytes counted from the character record, as the page counts them.
                if (run == 0) return {"record", -static_cast<int>(recordAt())};
                return {"growth record", 0};
            }},
    };
    return t;
}

}  // namespace orvane::core::tables
