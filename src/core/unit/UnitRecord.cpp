/*
 * Translates the shared part of a unit record to plain values and back. Decoding only reads;
 * encoding patches a record the caller supplies, so bits it does not name pass through unchanged.
 * The class byte is lowered by one on decoding and raised by one on encoding, which keeps the two
 * functions inverse for that field.
 */
#include "core/unit/UnitRecord.h"

#include <algorithm>

namespace orvane::core {

using namespace unitfield;

namespace {
int get(const BitField& f, UnitBytes record) { return static_cast<int>(f.read(record)); }
}  // namespace

UnitValues decodeUnit(UnitBytes record) {
    UnitValues v;
    v.nameIndex = get(kNameIndex, record);
    v.portrait = get(kPortrait, record);
    // Byte 1 is class index 0; byte 0 gives −1, which readClassRecord answers with an empty
    // record.
    v.classIndex = get(kClassByte, record) - 1;
    v.level = get(kLevel, record);
    v.strength = get(kStrength, record);
    // Five bits are read although encodeUnit stores eight: −3 is stored as 0xFD, whose low five
    // bits, 11101, read as −3 again.
    v.agility = get(kAgility, record);
    v.defence = get(kDefence, record);
    v.magic = get(kMagic, record);
    v.equipped = {get(kShieldSlot, record), get(kWeaponSlot, record), get(kArrowSlot, record),
                  get(kAccessorySlot, record)};
    v.horseHitPoints = get(kHorseHitPoints, record);
    v.horseMaxHitPoints = get(kHorseMaxHitPoints, record);
    v.horseItem = get(kHorseItem, record);
    std::copy_n(record.begin() + unitrecord::kSkillByte, SkillFlags::kFieldBytes, v.skills.begin());
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        v.proficiencies[i] = get(kProficiencies[i], record);
    return v;
}

// Experience and personal hit points lie beside fields written here and keep the bits `record`
// came with.
void encodeUnit(const UnitValues& v, MutableUnitBytes record) {
    kNameIndex.write(record, v.nameIndex);
    kPortrait.write(record, v.portrait);
    kClassByte.write(record, v.classIndex + 1);
    kLevel.write(record, v.level);
    kStrength.write(record, v.strength);
    // Agility goes in as a whole signed byte: bits 5–7 become copies of its sign.
    kAgilityByte.write(record, v.agility);
    kByte13Low.write(record, 0);
    kDefence.write(record, v.defence);
    kMagic.write(record, v.magic);
    kShieldSlot.write(record, v.equipped.shield);
    kWeaponSlot.write(record, v.equipped.weapon);
    kArrowSlot.write(record, v.equipped.arrow);
    kAccessorySlot.write(record, v.equipped.accessory);
    kByte19Low.write(record, 0);
    kHorseHitPoints.write(record, v.horseHitPoints);
    kHorseMaxHitPoints.write(record, v.horseMaxHitPoints);
    kByte18High.write(record, 0);
    kHorseItem.write(record, v.horseItem);
    std::copy(v.skills.begin(), v.skills.end(), record.begin() + unitrecord::kSkillByte);
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        kProficiencies[i].write(record, v.proficiencies[i]);
    for (const BitField& padding : kProficiencyPadding) padding.write(record, 0);
}

}  // namespace orvane::core
