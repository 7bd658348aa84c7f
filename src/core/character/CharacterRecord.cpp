/*
 * Converts character, item slot, inventory and growth records between their packed bytes and plain
 * values. Decoders build a new value from the bytes, while encoders write single fields into a
 * record the caller supplies. Bits that no field write covers keep what was there, so an encoder
 * should be given the record as it was read, not a blank one.
 */
#include "core/character/CharacterRecord.h"

namespace orvane::core {

const std::vector<std::string>& sexNames() {
    static const std::vector<std::string> names{"男性", "女性"};
    return names;
}

namespace {
// Templated on the length so that one helper reads records of different fixed sizes.
template <std::size_t N>
int get(const BitField& f, std::span<const std::uint8_t, N> bytes) {
    return static_cast<int>(f.read(bytes));
}
}  // namespace

CharacterValues decodeCharacter(UnitBytes record) {
    CharacterValues v;
    // The cast to the base type lets decodeUnit fill the shared part of v; the fields that only
    // characters have follow.
    static_cast<UnitValues&>(v) = decodeUnit(record);
    v.experience = get(unitfield::kExperience, record);
    v.personalHitPoints = get(unitfield::kPersonalHitPoints, record);
    return v;
}

void encodeCharacter(const CharacterValues& v, MutableUnitBytes record) {
    // The shared fields go in first, and the writes below then settle the bits that belong to the
    // character form.
    encodeUnit(v, record);
    // The level and the experience's low bits go in as whole bytes.
    characterfield::kLevelPadding.write(record, 0);
    unitfield::kExperience.write(record, v.experience);
    unitfield::kPersonalHitPoints.write(record, v.personalHitPoints);
    // The skill words are rebuilt from the skills alone: the bits that hold none become 0.
    for (int bit = 0; bit < SkillFlags::kBits; ++bit) {
        // Bits are numbered from the start of the record, hence the skill byte times 8. Only
        // hidden bits are cleared, leaving the skills encodeUnit wrote.
        if (SkillFlags::isHiddenBit(bit))
            BitField{unitrecord::kSkillByte * 8 + bit, 1}.write(record, 0);
    }
}

// Only the exact kLocked value counts as locked; any other lock byte decodes as unlocked and is
// written back as 0 by encodeSlot.
SlotEntry decodeSlot(SlotBytes entry) {
    return {get(slotfield::kItem, entry), get(slotfield::kUses, entry),
            get(slotfield::kLockByte, entry) == slotfield::kLocked};
}

void encodeSlot(const SlotEntry& slot, std::span<std::uint8_t, unitrecord::kSlotBytes> entry) {
    slotfield::kItem.write(entry, slot.item);
    // The count sits above the low four bits of the word, and multiplying by 16 puts it there: 3
    // uses are written as 48, with those four bits 0.
    slotfield::kUsesWord.write(entry, slot.uses * 16);
    slotfield::kLockByte.write(entry, slot.locked ? slotfield::kLocked : 0);
}

InventoryEntry decodeInventoryEntry(std::span<const std::uint8_t, inventory::kEntryBytes> entry) {
    return {get(slotfield::kItem, entry), get(slotfield::kUses, entry)};
}

// Packs item and uses as encodeSlot does, but an inventory entry has no lock byte to write.
void encodeInventoryEntry(const InventoryEntry& value,
                          std::span<std::uint8_t, inventory::kEntryBytes> entry) {
    slotfield::kItem.write(entry, value.item);
    slotfield::kUsesWord.write(entry, value.uses * 16);
}

GrowthValues decodeGrowth(GrowthBytes record) {
    using namespace growthfield;
    GrowthValues v;
    // The order here must match the stat indices that encodeGrowth uses, or the rates would change
    // places on a round trip.
    v.rates = {get(kHitPoints, record), get(kStrength, record), get(kAgility, record),
               get(kDefence, record), get(kMagic, record)};
    v.sex = get(kSex, record);
    for (int i = 0; i < kProficiencyGrowths; ++i)
        v.proficiencies[static_cast<std::size_t>(i)] = get(proficiencyGrowth(i), record);
    for (int i = 0; i < kLearnedSkills; ++i) {
        const auto at = static_cast<std::size_t>(i);
        v.learnedLevels[at] = get(learnedLevel(i), record);
        const int stored = get(learnedSkill(i), record);
        // Skills are stored from zero with kNoSkill for none, but held from one with 0 for none.
        // Stored 0 becomes 1 and stored 4 becomes 5, so the first skill is not mistaken for an
        // empty place.
        v.learnedSkills[at] = stored == kNoSkill ? 0 : stored + 1;
    }
    return v;
}

void encodeGrowth(const GrowthValues& v, std::span<std::uint8_t, growthfield::kBytes> record) {
    using namespace growthfield;
    kHitPoints.write(record, v.rates[kHitPointsStat]);
    kStrength.write(record, v.rates[kStrengthStat]);
    kDefence.write(record, v.rates[kDefenceStat]);
    kAgility.write(record, v.rates[kAgilityStat]);
    kMagic.write(record, v.rates[kMagicStat]);
    // With neither sex button on, both low bits of byte 4 stay as read.
    if (v.sex == 0 || v.sex == 1) {
        kSex.write(record, v.sex);
        kByte4Bit1.write(record, 0);
    }
    for (int i = 0; i < kProficiencyGrowths; ++i)
        proficiencyGrowth(i).write(record, v.proficiencies[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kLearnedSkills; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The level is written even where no skill is set. The skill number goes back to counting
        // from zero, 5 to 4, and 0 becomes kNoSkill.
        learnedLevel(i).write(record, v.learnedLevels[at]);
        learnedSkill(i).write(record,
                              v.learnedSkills[at] == 0 ? kNoSkill : v.learnedSkills[at] - 1);
    }
}

}  // namespace orvane::core
