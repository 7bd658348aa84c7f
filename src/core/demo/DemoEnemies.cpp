/*
 * Fills the demo image's unit blocks with invented enemies and writes the text list that names
 * their classes. Both outputs walk one plan, drawn once and kept, so the list matches the units in
 * the image in number, order and class. The plan holds just a class, a behaviour count and a seed
 * for each unit; the bytes are generated from that seed when the blocks are written.
 */
#include "core/demo/DemoEnemies.h"

#include <algorithm>
#include <cstring>

#include "core/demo/DemoCharList.h"
#include "core/demo/DemoData.h"
#include "core/enemy/ChapterTable.h"
#include "core/enemy/EnemyRecord.h"
#include "core/enemy/UnitSearch.h"
#include "core/lists/CharList.h"
#include "core/unit/UnitRules.h"

namespace orvane::core {
namespace {

// Classes that fill the enemy armies: soldiers, knights, archers, bandits, mages, priests.
constexpr int kEnemyClasses[] = {5,   6,   8,   9,   12,  20,  24,  28,  48, 59,  60,  61,
                                 62,  63,  64,  65,  67,  68,  69,  70,  72, 73,  74,  75,
                                 78,  79,  85,  86,  92,  93,  94,  96,  98, 100, 102, 103,
                                 104, 106, 109, 111, 115, 117, 121, 128, 129};
constexpr int kMaxUnitsPerBlock = 6;
constexpr int kUnitHead = unitsearch::kRecordAfterTag;
constexpr int kUnitBody =
    unitrecord::kSlotsAt + unitrecord::kSlotCount * unitrecord::kSlotStride;  // 240

// A planned unit, small enough to lay out a block before any bytes exist.
struct DemoUnit {
    int classIndex;
    int behaviours;  // 0–3 entries
    std::uint32_t seed;
    // Must equal the length unitBytes produces, or the fit computed in demoUnits is wrong. Two
    // behaviours take kUnitHead + 240 + 32 + 4 bytes, the last 4 being the end tag.
    int size() const { return kUnitHead + kUnitBody + 16 * behaviours + 4; }
};

// The units of every block, in the order of the chapter table: as many as fit before the end
// tag (at least one, whose end tag may then lie just past a very short block), at most six.
const std::vector<std::vector<DemoUnit>>& demoUnits() {
    static const std::vector<std::vector<DemoUnit>> units = [] {
        std::vector<std::vector<DemoUnit>> all;
        for (const UnitBlock& b : kUnitBlocks) {
            // Seeding from the block's own position keeps its plan independent of the other
            // blocks.
            Dice dice{static_cast<std::uint32_t>(b.working) ^ 0x5bd1e995u};
            std::vector<DemoUnit> block;
            std::uint32_t used = 4;  // the end tag
            while (static_cast<int>(block.size()) < kMaxUnitsPerBlock) {
                // Braced initialisers are evaluated left to right, so the rolls come in a fixed
                // order: class, behaviours, seed.
                DemoUnit u{kEnemyClasses[dice.roll(static_cast<int>(std::size(kEnemyClasses)))],
                           dice.roll(4), static_cast<std::uint32_t>(dice.roll(1 << 30))};
                if (!block.empty() && used + static_cast<std::uint32_t>(u.size()) > b.length) break;
                // The first unit is kept even when it does not fit, but loses its behaviours to be
                // as short as possible.
                if (block.empty() && used + static_cast<std::uint32_t>(u.size()) > b.length)
                    u.behaviours = 0;
                used += static_cast<std::uint32_t>(u.size());
                block.push_back(u);
            }
            all.push_back(std::move(block));
        }
        return all;
    }();
    return units;
}

// Copies exactly four characters and no terminator, so a tag must have at least four.
void put(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Builds one unit: head, body, behaviour entries, end tag. All rolls share one dice, so adding,
// removing or moving a roll shifts the values drawn after it.
std::vector<std::uint8_t> unitBytes(const DemoData& data, const DemoUnit& u) {
    Dice dice{u.seed};
    std::vector<std::uint8_t> out;
    put(out, "UNIT");
    for (int i = 4; i < kUnitHead; ++i) out.push_back(static_cast<std::uint8_t>(dice.roll(256)));
    std::array<std::uint8_t, unitrecord::kBytes> record{};
    for (auto& b : record) b = static_cast<std::uint8_t>(dice.roll(256));
    // Cleared before decoding, so that the skill set below is not joined by random ones.
    std::fill_n(record.begin() + unitrecord::kSkillByte, SkillFlags::kFieldBytes, 0);
    const auto cls = data.classRecord(u.classIndex);
    const EquippableSet set = equippableSet(cls, {});
    // Decoding the random record gives fields that are not assigned below a random value too.
    EnemyValues v = decodeEnemy(record);
    // Line 1566 of the list names an owner only: a unit's name index stops at 1565.
    v.nameIndex = std::min(400 + dice.roll(kDemoCharListLines - 400), kCharListNames - 1);
    v.portrait = dice.roll(687);
    v.classIndex = u.classIndex;
    v.level = 1 + dice.roll(30);
    v.hitPoints = 20 + dice.roll(60);
    v.experience = dice.roll(100);
    v.maxHitPoints = dice.roll(30);
    // A roll of 0 to 8 less 3 gives -3 to 5, so these values may be negative; magic runs from -4
    // to 4.
    v.strength = dice.roll(9) - 3;
    v.agility = dice.roll(9) - 3;
    v.defence = dice.roll(9) - 3;
    v.magic = dice.roll(9) - 4;
    v.unableToFight = dice.roll(20) == 0;
    v.lightWound = dice.roll(8) == 0;
    v.unknownStatus = false;
    SkillFlags::set(v.skills, SkillFlags::bitOfSkill(1 + dice.roll(SkillFlags::kSkills)), true);
    v.proficiencies.fill(0);
    for (std::size_t i = 0; i < v.proficiencies.size(); ++i) {
        if (dice.roll(3) == 0) v.proficiencies[i] = 10 * dice.roll(40);
    }
    const ClassValues c = decodeClass(cls.first<classtable::kEditedBytes>());
    // Only a riding class gets a horse, one of items 517 to 528. Its hit points follow the item's
    // uses: 20 uses and a roll of 5 give 200 + 50 = 250.
    v.horseItem = c.moveMode == 1 ? 517 + dice.roll(12) : 0;
    v.horseMaxHitPoints = v.horseItem ? 10 * data.usesOf(v.horseItem) + 10 * dice.roll(20) : 0;
    v.horseHitPoints = v.horseMaxHitPoints;

    std::array<EnemySlot, unitrecord::kSlotCount> slots{};
    // The type is compared with 17 before it indexes the set. Where no item qualifies, pickItem
    // returns 0 and the slot stays empty.
    slots[0].item = pickItem(data, dice, 1, 327,
                             [&](int t) { return t <= 17 && set[static_cast<std::size_t>(t)]; });
    slots[1].item = pickItem(data, dice, 329, 460, [&](int t) {
        return t <= 23 && t != 21 && t != 22 && set[static_cast<std::size_t>(t)];
    });
    // Types 21 and 22 are kept out of slot 1; this slot is filled only for a class that may use
    // one of them.
    if (set[21] || set[22])
        slots[2].item =
            pickItem(data, dice, 401, 428, [&](int t) { return set[static_cast<std::size_t>(t)]; });
    if (dice.roll(3) == 0)
        slots[3].item = pickItem(data, dice, 461, 516, [](int t) { return t == 24; });
    std::array<SlotState, unitrecord::kSlotCount> states{};
    for (std::size_t k = 0; k < slots.size(); ++k) {
        EnemySlot& s = slots[k];
        if (s.item == 0) continue;
        s.uses = data.usesOf(s.item);
        // An item in slot 3 always drops, and no dice is rolled for it; the others drop one time
        // in six.
        s.drop = k == 3 || dice.roll(6) == 0;
        s.locked = dice.roll(5) == 0;
        s.special = dice.roll(7) == 0;
        const int type = data.typeOf(s.item);
        // The bound comes first because an item's type can lie outside the set; such an item
        // counts as not equippable.
        states[k] = {type < kEquippableTypes && set[static_cast<std::size_t>(type)], type};
    }
    // Needs the states of all slots, so it follows the loop, and must precede encodeEnemy, which
    // takes the finished values.
    v.equipped = equippedSlots(states);
    encodeEnemy(v, record);
    std::vector<std::uint8_t> body(kUnitBody);
    for (auto& b : body) b = static_cast<std::uint8_t>(dice.roll(256));
    std::copy(record.begin(), record.end(), body.begin());
    for (std::size_t k = 0; k < slots.size(); ++k) {
        auto entry = std::span(body)
                         .subspan(unitrecord::kSlotsAt + k * unitrecord::kSlotStride)
                         .first<unitrecord::kSlotBytes>();
        encodeEnemySlot(slots[k], entry);
    }
    // No tag may turn up by chance inside the unit: the filler is lower-case letters without
    // the t of "team".
    for (std::size_t i = unitrecord::kBytes; i < unitrecord::kSlotsAt; ++i) {
        // A random byte of 19 would give 't' and becomes 'u'.
        const auto letter = static_cast<std::uint8_t>('a' + body[i] % 26);
        body[i] = letter == 't' ? 'u' : letter;
    }
    out.insert(out.end(), body.begin(), body.end());
    for (int j = 0; j < u.behaviours; ++j) {
        // The digit is 1 or 2 for the first entry, 3 or 4 for the second, 5 or 6 for the third, so
        // tags within a unit never repeat. The closing 0 is not copied.
        const char tag[5] = {'C', 'P', '2', static_cast<char>('1' + 2 * j + dice.roll(2)), 0};
        put(out, tag);
        for (int i = 4; i < 16; ++i)
            out.push_back(
                static_cast<std::uint8_t>(i == unitsearch::kCodeAfterTag ? dice.roll(16) : 'x'));
    }
    put(out, "ENDC");
    return out;
}

}  // namespace

// The plan is indexed like kUnitBlocks, so both must keep the same order. The first failed write
// ends the work, with the blocks before it already written.
bool writeDemoEnemyBlocks(ImageFile& image) {
    const DemoData data;
    const auto& units = demoUnits();
    for (std::size_t b = 0; b < kUnitBlocks.size(); ++b) {
        std::vector<std::uint8_t> bytes;
        for (const DemoUnit& u : units[b]) {
            const auto unit = unitBytes(data, u);
            bytes.insert(bytes.end(), unit.begin(), unit.end());
        }
        // One tag closes the whole block; the plan reserved its 4 bytes at the start.
        put(bytes, "team");
        if (!writeDemoTable(image, kUnitBlocks[b].working, kUnitBlocks[b].reference, bytes))
            return false;
    }
    return true;
}

// Each chapter gives its name, then for each block a line of slashes and its units' class names,
// then a line of eight slashes.
std::vector<std::string> demoEnemyListLines() {
    std::vector<std::string> lines;
    const auto& units = demoUnits();
    for (int chapter = 0; chapter < kChapterCount; ++chapter) {
        lines.push_back(chapterNames()[static_cast<std::size_t>(chapter)]);
        for (const UnitBlock& b : unitBlocksOf(chapter)) {
            // The first block numbers its units in series 0, the others in series 1 and 2.
            const int block = b.block;
            lines.push_back(block == 0 ? "////" : block % 2 ? "/////" : "//////");
            // The index always exists here, as the block comes from this chapter's own list.
            for (const DemoUnit& u : units[*unitBlockIndex(chapter, block)])
                lines.push_back(classNames()[static_cast<std::size_t>(u.classIndex)]);
        }
        lines.push_back("////////");
    }
    return lines;
}

// An EnemyList.txt already in the directory is kept and counts as success, with `written` false.
bool writeDemoEnemyList(const std::string& dir, bool* written, std::string* error) {
    std::string text;
    for (const std::string& line : demoEnemyListLines()) text += line + "\r\n";
    return writeDemoTextFile(dir + "/EnemyList.txt", text, written, error);
}

}  // namespace orvane::core
