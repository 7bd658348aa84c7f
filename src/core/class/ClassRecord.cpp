/*
 * Turns the edited bytes of a class record into plain values and back. Encoding works over the
 * record as read, so bits that no field covers survive; callers pass the original bytes, not a
 * blank buffer. The edit variant only decides which movement fields to leave alone and hands the
 * rest to the general encoder.
 */
#include "core/class/ClassRecord.h"

#include <algorithm>

namespace orvane::core {

const std::vector<std::string>& moveModeNames() {
    // The position in the list is the stored movement mode, so the order is fixed: riding must
    // stay at 1, the value that also sets the riding flag.
    static const std::vector<std::string> names{"步行", "骑马", "飞行"};
    return names;
}

using namespace classfield;

ClassValues decodeClass(std::span<const std::uint8_t, classtable::kEditedBytes> record) {
    ClassValues v;
    v.strength = static_cast<int>(kStrength.read(record));
    v.agility = static_cast<int>(kAgility.read(record));
    v.defence = static_cast<int>(kDefence.read(record));
    v.magic = static_cast<int>(kMagic.read(record));
    v.hitPoints = static_cast<int>(kHitPoints.read(record));
    v.moveMode = static_cast<int>(kMoveMode.read(record));
    v.experience = static_cast<int>(kExperience.read(record));
    v.moveType = static_cast<int>(kMoveType.read(record));
    v.movement = static_cast<int>(kMovement.read(record));
    v.weaponTypes = static_cast<std::uint16_t>(kWeaponTypes.read(record));
    std::copy_n(record.begin() + kSkillByte, SkillFlags::kFieldBytes, v.skills.begin());

    // Bit 7 of byte 27 set: none of the shields counts.
    const std::uint8_t byte27 = record[27];
    if (!(byte27 & 0x80)) {
        v.smallShield = byte27 & 0x10;
        v.mediumShield = byte27 & 0x20;
        v.largeShield = byte27 & 0x40;
    }
    const bool bow = (v.weaponTypes >> kBowType) & 1;
    const bool crossbow = (v.weaponTypes >> kCrossbowType) & 1;
    // The mask takes in bit 7 besides the shield bits, so a byte 27 of 0x90 yields neither a
    // shield nor a bracelet.
    v.bracelet = !bow && !crossbow && (byte27 & 0xF0) == 0;

    for (std::size_t i = 0; i < kProficiencies.size(); ++i) {
        v.proficiencies[i] = static_cast<int>(kProficiencies[i].read(record));
    }
    return v;
}

void encodeClass(const ClassValues& v, std::span<std::uint8_t, classtable::kEditedBytes> record,
                 ClassEncodeOptions options) {
    kStrength.write(record, v.strength);
    kAgility.write(record, v.agility);
    kDefence.write(record, v.defence);
    kMagic.write(record, v.magic);
    kHitPoints.write(record, v.hitPoints);
    kExperience.write(record, v.experience);
    if (!options.keepMoveMode) {
        kMoveMode.write(record, v.moveMode);
        kRidingFlag.write(record, v.moveMode == 1 ? 1 : 0);
    }
    kByte6Bit0.write(record, 0);
    if (!options.keepMoveType) kMoveType.write(record, v.moveType);
    kMovement.write(record, v.movement);
    kWeaponTypes.write(record, v.weaponTypes);
    std::copy(v.skills.begin(), v.skills.end(), record.begin() + kSkillByte);
    // Small and large give 1 | 4 = 5, which lands in bits 4 and 6 of byte 27 (0x50). The bracelet
    // is not written, as decoding infers it.
    kShields.write(record,
                   (v.smallShield ? 1 : 0) | (v.mediumShield ? 2 : 0) | (v.largeShield ? 4 : 0));
    // Left set, this bit would make decodeClass ignore the shields just written.
    kByte27Bit7.write(record, 0);
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        kProficiencies[i].write(record, v.proficiencies[i]);
}

void encodeClassEdit(const ClassValues& v,
                     std::span<std::uint8_t, classtable::kEditedBytes> record) {
    // A stored mode of 7 has no entry among the three names, so its bits and the riding flag stay
    // as read.
    encodeClass(v, record,
                {.keepMoveMode = v.moveMode > classdefs::kMoveMode.last(),
                 .keepMoveType = v.moveType > classdefs::kMoveType.last()});
}

}  // namespace orvane::core
