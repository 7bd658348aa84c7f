#pragma once

// The growth record's fields as a table shows them, shared by the allies table (each ally's
// growth record) and the growth table (all of them).
#include "core/character/CharacterRecord.h"
#include "core/tables/FieldWalk.h"

namespace orvane::core::tables::growth {

// The growth record's fields in the tables' order, each bound to its decoded value.
inline void walk(FieldWalk& w, GrowthValues& v) {
    for (std::size_t s = 0; s < growthdefs::kRates.size(); ++s)
        w(growthdefs::kRates[s], v.rates[s]);
    w(growthdefs::kSex, v.sex);
    for (std::size_t i = 0; i < growthdefs::kProficiencies.size(); ++i)
        w(growthdefs::kProficiencies[i], v.proficiencies[i]);
    for (std::size_t i = 0; i < v.learnedLevels.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const int at = w.at();
        w.at(at + static_cast<int>(i) * 8);  // the learned levels and skills are a byte apart
        w("learned", n, growthdefs::kLearnedLevel, v.learnedLevels[i]);
        w("learned", n, growthdefs::kLearnedSkill, v.learnedSkills[i]);
        w.at(at);
    }
}

// The bits that belong to a field, `bit` bits into the joined record.
void appendKnownBits(std::vector<BitField>& bits, int bit);

}  // namespace orvane::core::tables::growth
