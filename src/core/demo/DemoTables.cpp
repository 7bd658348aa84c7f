/*
 * Makes up the class and item tables and writes them into the image. demoClass and demoItem each
 * seed a Dice from the record's number, let keywords in the name pick its kind and roll the
 * remaining numbers, so the same name lists give the same bytes on each run. demoClassTable and
 * demoItemTable lay the encoded records out at their strides, and writeDemoTable puts the result
 * at the live and the backup offset through DemoWriter, which adds the base for the image's size.
 */
#include "core/demo/DemoTables.h"

#include <string>
#include <vector>

#include "core/class/ClassRecord.h"
#include "core/image/ImageSize.h"
#include "core/item/ItemRecord.h"
#include "core/lists/NameLists.h"

namespace orvane::core {
namespace {

bool has(const std::string& name, std::initializer_list<const char*> parts) {
    for (const char* p : parts) {
        if (name.find(p) != std::string::npos) return true;
    }
    return false;
}

ClassValues demoClass(int index, const std::string& name) {
    // Unsigned arithmetic wraps, and class 0 starts from state 1. Each roll moves the state on, so
    // a roll added, dropped or moved changes the values rolled after it.
    Dice dice{static_cast<std::uint32_t>(index) * 2654435761u + 1};
    ClassValues v;
    const bool flying = has(name, {"ドラゴン", "龙", "ウイハーン"});
    // Flying wins over riding: a name with both ドラゴン and ナイト flies. Armour is judged apart, so
    // グレートナイト both rides and is armoured: it moves 7, starts its defence from 25 and gets the
    // large shield.
    const bool riding =
        !flying && has(name, {"骑", "ナイト", "ホース", "パラディン", "马贼", "ロード"});
    const bool armoured = has(name, {"装甲", "ガード", "将军", "グレート"});
    v.moveMode = flying ? 2 : riding ? 1 : 0;
    v.moveType = flying                                      ? 2
                 : riding                                    ? 0
                 : armoured                                  ? 4
                 : has(name, {"シーフ", "盗贼", "アサシン"}) ? 6
                                                             : 5;
    v.movement = flying ? 8 : riding ? 7 : armoured ? 4 : 5;
    v.hitPoints = 20 + dice.roll(25);
    v.strength = 8 + dice.roll(15);
    v.agility = 8 + dice.roll(15);
    v.defence = (armoured ? 25 : 10) + dice.roll(20);
    v.magic = 3 + dice.roll(10);
    v.experience = 20 + dice.roll(60);

    // Sets one bit per type and a limit of 20 to 60. allow({4, 5}) sets bits 4 and 5 (0x30), and
    // since both types map to slot 2 the second roll replaces the first.
    auto allow = [&](std::initializer_list<int> types) {
        for (int t : types) {
            v.weaponTypes = static_cast<std::uint16_t>(v.weaponTypes | 1u << t);
            // The proficiency limit that goes with each item type (射击机 has none).
            static constexpr int kProficiencyOfType[16] = {0, 1, 1,  1, 2, 2, 2, 3,
                                                           4, 5, -1, 6, 7, 8, 9, 10};
            if (kProficiencyOfType[t] >= 0) {
                v.proficiencies[static_cast<std::size_t>(kProficiencyOfType[t])] =
                    20 + dice.roll(41);
            }
        }
    };
    // The first match wins, so the order matters: 石弓 has to be tested before 弓, which it contains,
    // or such classes would get type 8 in place of 9.
    if (has(name, {"枪", "スピア", "ランス"}))
        allow({4, 5});
    else if (has(name, {"斧", "アクス", "山贼", "海贼", "ウオーリア"}))
        allow({7});
    else if (has(name, {"石弓", "狙击"}))
        allow({9});
    else if (has(name, {"弓", "ボウ", "アロー", "スナイパー", "ハンター"}))
        allow({8});
    else if (has(name, {"マージ", "セイジ"}))
        allow({11, 12, 13});
    else if (has(name, {"司祭", "プリースト", "シスター", "神官", "司教", "修道"}))
        allow({14});
    else if (has(name, {"暗黑", "シヒリアン"}))
        allow({15});
    else if (has(name, {"シーフ", "盗贼", "アサシン"}))
        allow({0});
    else
        allow({1});
    if (riding || armoured) {
        v.smallShield = true;
        v.mediumShield = true;
        v.largeShield = armoured;
    }
    // Skills 1 to 90; both rolls may hit the same one, which leaves a single flag set.
    for (int k = 0; k < 2; ++k)
        SkillFlags::set(v.skills, SkillFlags::bitOfSkill(1 + dice.roll(90)), true);
    return v;
}

// The item type of item `n`, from the item groups of the list and the names.
int demoItemType(int n, const std::string& name) {
    // The bounds rise, so each test sees only numbers above the last bound: n = 100 is past 32 and
    // 96 and gets type 4, unless its name has ランス (5) or フォーク (6).
    if (n <= 32) return 0;
    if (n <= 96)
        return has(name, {"グレート", "ツヴァイ", "バスタード", "大剣"}) ? 2
               : has(name, {"メイス"})                                   ? 3
                                                                         : 1;
    if (n <= 144) return has(name, {"ランス"}) ? 5 : has(name, {"フォーク"}) ? 6 : 4;
    if (n <= 192) return 7;
    if (n <= 216) return 8;
    if (n <= 240) return 9;
    if (n <= 252) return 10;
    if (n <= 260) return 11;
    if (n <= 268) return 12;
    if (n <= 276) return 13;
    if (n <= 296) return 15;
    if (n <= 328) return has(name, {"ヒール", "ナース", "エスケーフ"}) ? 16 : 14;
    if (n <= 352) return 18;
    if (n <= 376) return 19;
    if (n <= 400) return 20;
    if (n <= 428) return has(name, {"バリスタ"}) ? 22 : 21;
    if (n <= 460) return 23;
    return 24;
}

ItemBytes demoItem(int n, const std::string& name) {
    using namespace itemfield;
    Dice dice{static_cast<std::uint32_t>(n) * 40503u + 7};
    ItemBytes r{};
    // Decoding a zeroed record gives the start values; fields not set below keep what zero bytes
    // decode to.
    ItemValues v = decodeItem(r);
    v.type = demoItemType(n, name);
    const bool weapon = v.type <= 17;
    const bool magic = v.type >= 11 && v.type <= 17;
    const bool ranged = v.type == 8 || v.type == 9 || v.type == 10;
    const bool spare = has(name, {"予备", "预备", "壊れ", "坏れ"});
    if (weapon) {
        v.field(kBaseAttack) = spare ? 1 : 4 + dice.roll(magic ? 12 : 16);
        v.field(kAccuracy) = 60 + dice.roll(40);
        v.field(kCritical) = dice.roll(15);
        v.field(kWeight) = magic ? 1 + dice.roll(4) : 3 + dice.roll(12);
        v.field(kMinRange) = ranged ? 2 : 1;
        // The longest range stays at or above the shortest: type 10 reaches from 2 to between 8
        // and 11, types 8 and 9 from 2 to 2 or 3.
        v.field(kMaxRange) = v.type == 10 ? 8 + dice.roll(4)
                             : ranged     ? 2 + dice.roll(2)
                             : magic      ? 2
                                          : 1;
        v.field(kQuantity) = spare ? 1 : 25 + dice.roll(26);
        v.field(kLevel) = dice.roll(30);
        v.rank = spare ? 6 : dice.roll(6);
        v.attackCount = v.type == 8 && has(name, {"三连射"}) ? 3 : 1;
        v.field(kPrice) = spare ? 0 : 300 + 100 * dice.roll(60);
    } else if (v.type <= 20) {
        // Types 18 to 20 rise in steps: type 19 gets 1 + 2 * 2 plus 0 to 2, a defence of 5 to 7,
        // and a weight of 6 to 8.
        v.field(kDefence) = 1 + (v.type - 17) * 2 + dice.roll(3);
        v.field(kWeight) = (v.type - 17) * 3 + dice.roll(3);
        v.field(kQuantity) = 20 + dice.roll(20);
        v.field(kEvasion) = -dice.roll(10);
        v.field(kPrice) = 500 + 100 * dice.roll(30);
    } else if (v.type <= 22) {
        v.field(kBaseAttack) = 2 + dice.roll(6);
        v.field(kQuantity) = 30 + dice.roll(20);
        v.field(kPrice) = 100 + 10 * dice.roll(30);
    } else {
        v.field(kQuantity) = v.type == 23 ? 1 : 1 + dice.roll(3);
        v.field(kPrice) = 200 + 100 * dice.roll(40);
        if (v.type == 23) v.field(kSpirit) = dice.roll(4);
    }
    encodeItem(v, r);
    return r;
}

}  // namespace

// A new demo image is made, not edited: there is nothing of the user's to take back.
struct DemoWriter {
    // `at` from the image base: the tables lie further on in the larger image.
    static bool write(ImageFile& image, std::uint64_t at, std::span<const std::uint8_t> bytes) {
        const auto size = image.size();
        // A size that is unreadable or not accepted gives -1, and && then keeps the write from
        // being tried.
        const std::int64_t base = size ? baseOffsetForSize(*size) : -1;
        return base >= 0 &&
               image.write(static_cast<std::uint64_t>(base) + at, bytes, ImageFile::WriteKey{});
    }
};

std::vector<std::uint8_t> demoItemTable() {
    std::vector<std::uint8_t> table(itemtable::kRestoreAllBytes, 0);
    const auto& names = itemNames();
    for (int n = 1; n <= itemtable::kCount; ++n) {
        const ItemBytes r = demoItem(n, names[static_cast<std::size_t>(n)]);
        // Items count from 1 while the table starts at byte 0: item 3 goes to 2 * kStride, and its
        // name is names[3].
        std::copy(r.begin(), r.end(), table.begin() + (n - 1) * itemtable::kStride);
    }
    return table;
}

std::vector<std::uint8_t> demoClassTable() {
    std::vector<std::uint8_t> table(classtable::kTableBytes, 0);
    const auto& names = classNames();
    for (int i = 0; i < classtable::kCount; ++i) {
        auto* record = table.data() + i * classtable::kStride;
        encodeClass(
            demoClass(i, names[static_cast<std::size_t>(i)]),
            std::span<std::uint8_t, classtable::kEditedBytes>(record, classtable::kEditedBytes));
        // The bytes encodeClass is not given are filled with i + b, cut to eight bits.
        for (int b = classtable::kEditedBytes; b < classtable::kStride; ++b)
            record[b] = static_cast<std::uint8_t>(i + b);
    }
    return table;
}

bool writeDemoBytes(ImageFile& image, std::uint64_t at, std::span<const std::uint8_t> bytes) {
    return DemoWriter::write(image, at, bytes);
}

bool writeDemoTable(ImageFile& image, std::uint64_t live, std::uint64_t backup,
                    std::span<const std::uint8_t> bytes) {
    // The backup is tried only once the live copy is written, so false can mean that the live copy
    // alone has changed.
    return DemoWriter::write(image, live, bytes) && DemoWriter::write(image, backup, bytes);
}

bool writeDemoItemTable(ImageFile& image) {
    return writeDemoTable(image, itemtable::kOffset, itemtable::kBackupOffset, demoItemTable());
}

bool writeDemoClassTable(ImageFile& image) {
    return writeDemoTable(image, classtable::kOffset, classtable::kBackupOffset, demoClassTable());
}

}  // namespace orvane::core
