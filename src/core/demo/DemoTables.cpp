#include "demo/DemoTables.h"

#include <string>
#include <vector>

#include "class/ClassRecord.h"
#include "lists/NameLists.h"

namespace orvane::core {
namespace {

bool has(const std::string& name, std::initializer_list<const char*> parts) {
    for (const char* p : parts) {
        if (name.find(p) != std::string::npos) return true;
    }
    return false;
}

// A small deterministic generator, so the demo image is the same on every machine.
struct Dice {
    std::uint32_t state;
    int roll(int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
    }
};

ClassValues demoClass(int index, const std::string& name) {
    Dice dice{static_cast<std::uint32_t>(index) * 2654435761u + 1};
    ClassValues v;
    const bool flying = has(name, {"ドラゴン", "龙", "ウイハーン"});
    const bool riding = !flying && has(name, {"骑", "ナイト", "ホース", "パラディン", "马贼", "ロード"});
    const bool armoured = has(name, {"装甲", "ガード", "将军", "グレート"});
    v.moveMode = flying ? 2 : riding ? 1 : 0;
    v.moveType = flying ? 2 : riding ? 0 : armoured ? 4 : has(name, {"シーフ", "盗贼", "アサシン"}) ? 6 : 5;
    v.movement = flying ? 8 : riding ? 7 : armoured ? 4 : 5;
    v.hitPoints = 20 + dice.roll(25);
    v.strength = 8 + dice.roll(15);
    v.agility = 8 + dice.roll(15);
    v.defence = (armoured ? 25 : 10) + dice.roll(20);
    v.magic = 3 + dice.roll(10);
    v.experience = 20 + dice.roll(60);

    auto allow = [&](std::initializer_list<int> types) {
        for (int t : types) {
            v.weaponTypes = static_cast<std::uint16_t>(v.weaponTypes | 1u << t);
            // The proficiency limit that goes with each item type (射击机 has none).
            static constexpr int kProficiencyOfType[16] = {0, 1, 1, 1, 2, 2, 2, 3, 4, 5, -1, 6, 7, 8, 9, 10};
            if (kProficiencyOfType[t] >= 0) {
                v.proficiencies[static_cast<std::size_t>(kProficiencyOfType[t])] = 20 + dice.roll(41);
            }
        }
    };
    if (has(name, {"枪", "スピア", "ランス"})) allow({4, 5});
    else if (has(name, {"斧", "アクス", "山贼", "海贼", "ウオーリア"})) allow({7});
    else if (has(name, {"石弓", "狙击"})) allow({9});
    else if (has(name, {"弓", "ボウ", "アロー", "スナイパー", "ハンター"})) allow({8});
    else if (has(name, {"マージ", "セイジ"})) allow({11, 12, 13});
    else if (has(name, {"司祭", "プリースト", "シスター", "神官", "司教", "修道"})) allow({14});
    else if (has(name, {"暗黑", "シヒリアン"})) allow({15});
    else if (has(name, {"シーフ", "盗贼", "アサシン"})) allow({0});
    else allow({1});
    if (riding || armoured) {
        v.smallShield = true;
        v.mediumShield = true;
        v.largeShield = armoured;
    }
    for (int k = 0; k < 2; ++k) SkillFlags::set(v.skills, SkillFlags::bitOfSkill(1 + dice.roll(90)), true);
    return v;
}

}  // namespace

bool writeDemoClassTable(ImageFile& image) {
    std::vector<std::uint8_t> table(classtable::kTableBytes, 0);
    const auto& names = classNames();
    for (int i = 0; i < classtable::kCount; ++i) {
        auto* record = table.data() + i * classtable::kStride;
        encodeClass(demoClass(i, names[static_cast<std::size_t>(i)]),
                    std::span<std::uint8_t, classtable::kEditedBytes>(record, classtable::kEditedBytes));
        for (int b = classtable::kEditedBytes; b < classtable::kStride; ++b) record[b] = static_cast<std::uint8_t>(i + b);
    }
    return image.write(classtable::kOffset, table) && image.write(classtable::kBackupOffset, table);
}

}  // namespace orvane::core
