// The class table as data: the fields of the class page, through the class codec.
#include "core/class/ClassRecord.h"
#include "core/lists/NameLists.h"
#include "core/tables/FieldWalk.h"

namespace orvane::core::tables {
namespace {

namespace f = classfield;
namespace defs = classdefs;

// The class's fields in the table's order, each bound to its decoded value.
void walk(FieldWalk& w, ClassValues& v) {
    w(defs::kHitPoints, v.hitPoints);
    w(defs::kStrength, v.strength);
    w(defs::kDefence, v.defence);
    w(defs::kAgility, v.agility);
    w(defs::kMagic, v.magic);
    w(defs::kMovement, v.movement);
    w(defs::kMoveMode, v.moveMode);
    w(defs::kMoveType, v.moveType);
    for (int t = 0; t < 16; ++t) {
        const auto bit = static_cast<std::uint16_t>(1u << t);
        bool usable = (v.weaponTypes & bit) != 0;
        w("weapon_", defs::kWeaponTypes[static_cast<std::size_t>(t)], usable);
        v.weaponTypes =
            static_cast<std::uint16_t>(usable ? v.weaponTypes | bit : v.weaponTypes & ~bit);
    }
    w(defs::kSmallShield, v.smallShield);
    w(defs::kMediumShield, v.mediumShield);
    w(defs::kLargeShield, v.largeShield);
    for (std::size_t i = 0; i < defs::kProficiencies.size(); ++i)
        w("max_", defs::kProficiencies[i], v.proficiencies[i]);
    w.skills(v.skills, f::kSkillByte);
}

// The record must be at least kEditedBytes long; whatever follows those bytes is left out of the
// decoding.
void decode(const Table&, int, std::span<const std::uint8_t> record, Values& out) {
    ClassValues v = decodeClass(record.first<classtable::kEditedBytes>());
    FieldWalk w(out);
    walk(w, v);
}

void encode(const Table&, int, std::span<std::uint8_t> record, const Values& values) {
    const auto edited = record.first<classtable::kEditedBytes>();
    // Decoding the current bytes first gives every member a value before the walk applies the new
    // ones.
    ClassValues v = decodeClass(edited);
    FieldWalk w(values);
    // Has to come before the keep flags are worked out, as they test the walked values. For a
    // field with a list of 5 entries last() is 4, so a value of 5 or more counts as having no
    // entry.
    walk(w, v);
    // As on the page: a mode without a button and a movement type without an entry stay as read.
    encodeClass(v, edited,
                {.keepMoveMode = v.moveMode > defs::kMoveMode.last(),
                 .keepMoveType = v.moveType > defs::kMoveType.last()});
}

std::vector<BitField> knownBits(const Table&, int) {
    // The same for every class: walked once.
    static const std::vector<BitField> known = [] {
        std::vector<BitField> bits = fieldBits([](FieldWalk& w) {
            ClassValues v;
            walk(w, v);
        });
        bits.push_back(f::kByte27Bit7);  // no field: "no shield at all"
        return bits;
    }();
    return known;
}

}  // namespace

// Class records lie at a fixed stride from the offset, so unlike the allies this table gives no
// layout function.
const Table& classesTable() {
    static const Table t{
        .name = "classes",
        .offset = classtable::kOffset,
        .backupOffset = classtable::kBackupOffset,
        .count = classtable::kCount,
        .stride = classtable::kStride,
        .firstNumber = 0,
        .restoreAll = {{classtable::kOffset, classtable::kBackupOffset, classtable::kTableBytes}},
        .fields = listFields([](FieldWalk& w) {
            // Only the names and ranges met on the walk matter here, not the values in v.
            ClassValues v;
            walk(w, v);
        }),
        .functions = {.displayName = [](const Table&,
                                        int number) { return nameAt(classNames(), number); },
                      .decode = &decode,
                      .encode = &encode,
                      .knownBits = &knownBits},
    };
    return t;
}

}  // namespace orvane::core::tables
