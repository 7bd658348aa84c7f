#pragma once

// The growth record's fields as a table shows them, shared by the allies table (each ally's
// growth record) and the growth table (all of them).
#include "core/character/CharacterRecord.h"
#include "core/tables/Table.h"

namespace orvane::core::tables::growth {

inline constexpr int kFieldCount = kStatCount + 1 + growthfield::kProficiencyGrowths +
                                   2 * growthfield::kLearnedSkills;

void appendFields(std::vector<Field>& fields);
// Appends the record's values in the order of the fields.
void appendValues(Values& out, GrowthBytes record);
// Writes values[at …] into the record as read.
void encode(const Values& values, std::size_t at, std::span<std::uint8_t, growthfield::kBytes> record);
// The bits that belong to a field, `bit` bits into the joined record.
void appendKnownBits(std::vector<BitField>& bits, int bit);

}  // namespace orvane::core::tables::growth
