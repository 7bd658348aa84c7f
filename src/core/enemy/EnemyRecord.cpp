/*
 * Translates an enemy's packed record, and its item slots, into plain values and back. The record
 * functions leave the common part to the shared unit code and then add the enemy's own fields; the
 * slot functions stand alone. Encoding changes the caller's bytes in place.
 */
#include "core/enemy/EnemyRecord.h"

namespace orvane::core {

using namespace enemyfield;

EnemyValues decodeEnemy(UnitBytes record) {
    EnemyValues v;
    // Assigning through the base reference fills only the shared part of v.
    static_cast<UnitValues&>(v) = decodeUnit(record);
    v.hitPoints = static_cast<int>(kHitPoints.read(record));
    v.experience = static_cast<int>(kExperience.read(record));
    v.maxHitPoints = static_cast<int>(kMaxHitPoints.read(record));
    v.unableToFight = record[23] == kUnable;
    // Only the four values the boxes can make tick them; any other status ticks neither.
    const std::uint8_t status = record[43];
    v.lightWound = status == kLightWound || status == (kLightWound | kUnknownStatus);
    v.unknownStatus = status == kUnknownStatus || status == (kLightWound | kUnknownStatus);
    return v;
}

void encodeEnemy(const EnemyValues& v, MutableUnitBytes record) {
    // Shared fields go first, so the enemy's values win in any bits both write.
    encodeUnit(v, record);
    kHitPoints.write(record, v.hitPoints);
    kExperience.write(record, v.experience);
    kMaxHitPoints.write(record, v.maxHitPoints);
    kUnableToFight.write(record, v.unableToFight ? kUnable : 0);
    kStatus.write(record,
                  (v.lightWound ? kLightWound : 0) | (v.unknownStatus ? kUnknownStatus : 0));
}

EnemySlot decodeEnemySlot(std::span<const std::uint8_t, unitrecord::kSlotBytes> entry) {
    const auto word = static_cast<int>(slotfield::kUsesWord.read(entry));
    // The lock byte is compared whole, not bit by bit: 12 sets both flags, while 5 sets neither.
    const int lock = entry[4];
    // A uses word of 0x8050 gives 5 uses with the drop flag set.
    return {static_cast<int>(slotfield::kItem.read(entry)), ((word & 0x7FFF) >> 4) & 0xFF,
            (word >> 15) != 0, lock == 4 || lock == 12, lock == 8 || lock == 12};
}

void encodeEnemySlot(const EnemySlot& s, std::span<std::uint8_t, unitrecord::kSlotBytes> entry) {
    slotfield::kItem.write(entry, s.item);
    slotfield::kUsesWord.write(entry, s.uses * 16 + (s.drop ? 0x8000 : 0));
    entry[4] = static_cast<std::uint8_t>((s.locked ? 4 : 0) + (s.special ? 8 : 0));
}

}  // namespace orvane::core
