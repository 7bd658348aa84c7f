// The class table as data: the fields of the class page, through the class codec.
#include "core/class/ClassRecord.h"
#include "core/lists/NameLists.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {
namespace {

namespace f = classfield;

const std::vector<std::string>& moveModeNames() {
    static const std::vector<std::string> names{"步行", "骑马", "飞行"};
    return names;
}

// In the order of the weapon types 0–15 and of the page's proficiency boxes.
constexpr const char* kWeaponNames[16] = {
    "dagger", "sword",    "great_sword", "sceptre", "spear",   "lance", "fork", "axe",
    "bow",    "crossbow", "ballista",    "fire",    "thunder", "wind",  "holy", "dark"};
constexpr const char* kProficiencyNames[14] = {
    "dagger",  "sword", "spear", "axe",  "bow",          "crossbow",      "fire",
    "thunder", "wind",  "holy",  "dark", "small_shield", "medium_shield", "large_shield"};

// Positions of the groups of fields in the values.
constexpr std::size_t kMode = 6, kMoveTypeAt = 7, kWeapons = 8, kShieldsAt = 24,
                      kProficienciesAt = 27, kSkillsAt = 41;

std::vector<Field> classFields() {
    std::vector<Field> fields = {
        {"hit_points", f::kHitPointsRange.min, f::kHitPointsRange.max},
        {"strength", f::kStrengthRange.min, f::kStrengthRange.max},
        {"defence", f::kDefenceRange.min, f::kDefenceRange.max},
        {"agility", f::kAgilityRange.min, f::kAgilityRange.max},
        {"magic", f::kMagicRange.min, f::kMagicRange.max},
        {"movement", f::kMovementRange.min, f::kMovementRange.max},
        {"move_mode", 0, 2, &moveModeNames()},
        {"move_type", 0, static_cast<std::int64_t>(moveTypeNames().size()) - 1, &moveTypeNames()},
    };
    for (const char* w : kWeaponNames) fields.push_back({std::string("weapon_") + w, 0, 1});
    for (const char* s : {"small_shield", "medium_shield", "large_shield"})
        fields.push_back({s, 0, 1});
    for (const char* p : kProficiencyNames)
        fields.push_back(
            {std::string("max_") + p, f::kProficiencyRange.min, f::kProficiencyRange.max});
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        fields.push_back({"skill_" + std::to_string(skill), 0, 1});
    return fields;
}

Values decode(int, std::span<const std::uint8_t> record) {
    const ClassValues v = decodeClass(record.first<classtable::kEditedBytes>());
    Values out{v.hitPoints, v.strength, v.defence,  v.agility,
               v.magic,     v.movement, v.moveMode, v.moveType};
    for (int t = 0; t < 16; ++t) out.push_back((v.weaponTypes >> t) & 1);
    out.insert(out.end(), {v.smallShield, v.mediumShield, v.largeShield});
    out.insert(out.end(), v.proficiencies.begin(), v.proficiencies.end());
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        out.push_back(SkillFlags::test(v.skills, SkillFlags::bitOfSkill(skill)));
    return out;
}

void encode(int, std::span<std::uint8_t> record, const Values& values) {
    const auto edited = record.first<classtable::kEditedBytes>();
    ClassValues v = decodeClass(edited);
    auto at = [&values](std::size_t i) { return static_cast<int>(values[i]); };
    v.hitPoints = at(0);
    v.strength = at(1);
    v.defence = at(2);
    v.agility = at(3);
    v.magic = at(4);
    v.movement = at(5);
    v.moveMode = at(kMode);
    v.moveType = at(kMoveTypeAt);
    v.weaponTypes = 0;
    for (int t = 0; t < 16; ++t) {
        if (values[kWeapons + static_cast<std::size_t>(t)])
            v.weaponTypes = static_cast<std::uint16_t>(v.weaponTypes | 1u << t);
    }
    v.smallShield = values[kShieldsAt] != 0;
    v.mediumShield = values[kShieldsAt + 1] != 0;
    v.largeShield = values[kShieldsAt + 2] != 0;
    for (std::size_t i = 0; i < v.proficiencies.size(); ++i)
        v.proficiencies[i] = at(kProficienciesAt + i);
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        SkillFlags::set(v.skills, SkillFlags::bitOfSkill(skill),
                        values[kSkillsAt + static_cast<std::size_t>(skill) - 1] != 0);
    // As on the page: a mode without a button and a movement type without an entry stay as read.
    encodeClass(v, edited,
                {.keepMoveMode = v.moveMode > 2,
                 .keepMoveType = v.moveType >= static_cast<int>(moveTypeNames().size())});
}

std::vector<BitField> knownBits(int) {
    std::vector<BitField> bits{f::kStrength,    f::kAgility,  f::kDefence,   f::kMagic,
                               f::kHitPoints,   f::kMoveMode, f::kMoveType,  f::kMovement,
                               f::kWeaponTypes, f::kShields,  f::kByte27Bit7};
    bits.insert(bits.end(), f::kProficiencies.begin(), f::kProficiencies.end());
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        bits.push_back({f::kSkillByte * 8 + SkillFlags::bitOfSkill(skill), 1});
    return bits;
}

}  // namespace

const Table& classesTable() {
    static const Table t{
        .name = "classes",
        .offset = classtable::kOffset,
        .backupOffset = classtable::kBackupOffset,
        .count = classtable::kCount,
        .stride = classtable::kStride,
        .firstNumber = 0,
        .restoreAll = {{classtable::kOffset, classtable::kBackupOffset, classtable::kTableBytes}},
        .fields = classFields(),
        .displayName = [](int number) { return nameAt(classNames(), number); },
        .decode = &decode,
        .encode = &encode,
        .knownBits = &knownBits,
    };
    return t;
}

}  // namespace orvane::core::tables
