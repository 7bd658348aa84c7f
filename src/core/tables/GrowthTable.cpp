// The growth table as data: all 1,566 growth records, with the fields of the ally page's growth
// groups; and those fields for the allies table.
#include "core/character/CharacterTable.h"
#include "core/lists/NameLists.h"
#include "core/tables/GrowthFields.h"

namespace orvane::core::tables {

namespace growth {

namespace {
// In the order of the data.
constexpr const char* kRateNames[kStatCount] = {"hp_growth", "strength_growth", "agility_growth",
                                                "defence_growth", "magic_growth"};
constexpr const char* kProficiencyNames[growthfield::kProficiencyGrowths] = {
    "dagger_growth", "sword_growth", "spear_growth",   "axe_growth", "bow_growth",  "crossbow_growth",
    "fire_growth",   "thunder_growth", "wind_growth", "holy_growth", "dark_growth", "shield_growth"};

const std::vector<std::string>& sexNames() {
    static const std::vector<std::string> names{"男性", "女性"};
    return names;
}
}  // namespace

void appendFields(std::vector<Field>& fields) {
    for (const char* name : kRateNames) fields.push_back({name, 0, 100});
    fields.push_back({"sex", 0, 1, &sexNames()});
    for (const char* name : kProficiencyNames) fields.push_back({name, 0, 10});
    for (int i = 1; i <= growthfield::kLearnedSkills; ++i) {
        const std::string n = std::to_string(i);
        fields.push_back({"learned" + n + "_level", 0, 30});
        fields.push_back({"learned" + n + "_skill", 0, static_cast<std::int64_t>(skillNames().size()) - 1,
                          &skillNames()});
    }
}

void appendValues(Values& out, GrowthBytes record) {
    const GrowthValues v = decodeGrowth(record);
    out.insert(out.end(), v.rates.begin(), v.rates.end());
    out.push_back(v.sex);
    out.insert(out.end(), v.proficiencies.begin(), v.proficiencies.end());
    for (std::size_t i = 0; i < v.learnedLevels.size(); ++i) {
        out.push_back(v.learnedLevels[i]);
        out.push_back(v.learnedSkills[i]);
    }
}

void encode(const Values& values, std::size_t at,
            std::span<std::uint8_t, growthfield::kBytes> record) {
    GrowthValues v;
    auto next = [&] { return static_cast<int>(values[at++]); };
    for (int& rate : v.rates) rate = next();
    v.sex = next();
    for (int& p : v.proficiencies) p = next();
    for (std::size_t i = 0; i < v.learnedLevels.size(); ++i) {
        v.learnedLevels[i] = next();
        v.learnedSkills[i] = next();
    }
    encodeGrowth(v, record);
}

void appendKnownBits(std::vector<BitField>& bits, int bit) {
    using namespace growthfield;
    auto add = [&](const BitField& f) { bits.push_back({f.start + bit, f.width}); };
    for (const BitField& f : {kHitPoints, kStrength, kDefence, kSex, kAgility, kMagic}) add(f);
    for (int i = 0; i < kProficiencyGrowths; ++i) add(proficiencyGrowth(i));
    for (int i = 0; i < kLearnedSkills; ++i) {
        add(learnedLevel(i));
        add(learnedSkill(i));
    }
}

}  // namespace growth

namespace {

Values decode(int, std::span<const std::uint8_t> record) {
    Values out;
    growth::appendValues(out, record.first<growthfield::kBytes>());
    return out;
}

void encode(int, std::span<std::uint8_t> record, const Values& values) {
    growth::encode(values, 0, record.first<growthfield::kBytes>());
}

std::vector<BitField> knownBits(int) {
    std::vector<BitField> bits;
    growth::appendKnownBits(bits, 0);
    return bits;
}

std::vector<Field> fields() {
    std::vector<Field> out;
    growth::appendFields(out);
    return out;
}

// The name of the ally whose growth record it is; the other units' names are not ours to know.
std::string growthName(int index) {
    for (std::size_t a = 0; a < chartable::kRows.size(); ++a) {
        if (chartable::kRows[a].growthIndex == index) return nameAt(allyNames(), static_cast<int>(a));
    }
    return {};
}

}  // namespace

const Table& growthTable() {
    static const Table t{
        .name = "growth",
        .offset = chartable::kGrowthOffset,
        .backupOffset = chartable::kGrowthBackupOffset,
        .count = chartable::kGrowthCount,
        .stride = chartable::kGrowthStride,
        .firstNumber = 0,
        .restoreAll = {{chartable::kGrowthOffset, chartable::kGrowthBackupOffset,
                        chartable::kGrowthTableBytes}},
        .fields = fields(),
        .displayName = &growthName,
        .decode = &decode,
        .encode = &encode,
        .knownBits = &knownBits,
    };
    return t;
}

}  // namespace orvane::core::tables
