/*
 * Pins down the arithmetic and text of a unit's stats, and what it may equip, through hand-worked
 * tables and one randomised comparison. Cases fill in a plain input (PeakInputs, a raw class
 * record, a list of slots), call the rule and compare the result, for the equippable types as a
 * string of numbers. The worked cases fix what peakRanges gives, and the random test then takes
 * peakRanges as the reference for projection. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/unit/UnitRules.h"

using namespace orvane::core;

// The arrays are added stat by stat and a negative sum becomes 0, except for hit points: 20 - 25
// stays -5, while 3 - 5 gives 0.
TEST(UnitRules, AbilitiesClampAllButHitPoints) {
    // HP, strength, agility, defence, magic.
    EXPECT_EQ(abilities({20, 3, 5, 4, 0}, {-25, -5, 2, -4, -1}), (StatArray{-5, 0, 7, 0, 0}));
    // Numbers are padded to two columns, and a longer one is not cut.
    EXPECT_EQ(abilityText(7), " 7");
    EXPECT_EQ(abilityText(123), "123");
}

TEST(UnitRules, PeakRanges) {
    struct Case {
        const char* what;
        int ally, level, ability, current;
        // Without a value the unit keeps its current class: the base is not shifted, and the cap
        // comes from the current class's stat.
        std::optional<int> peak;
        int growth, spread;
        std::size_t stat;  // which stat the case checks
        PeakRange expected;
        const char* text;
    };
    // The base is the ability plus the peak class's stat less the current one's. The gain is the
    // levels left to 30 times growth percent: 20 levels at 55 give 11, so base 5 reaches 16, and
    // spread 2 makes 14-18. The cap is the class stat plus 15 (plus 50 for HP) and limits both
    // ends, but low never falls below the base, hence 26-24. At level 31 the gain is -1.27, cut
    // towards zero to -1. Under the level rule base 20 at level 25 gives 20-25, not the 21-27 of
    // growth and spread.
    const Case cases[] = {
        {"ability clamped to 0 is the base",
         0,
         30,
         0,
         3,
         std::nullopt,
         50,
         3,
         kStrengthStat,
         {0, 3},
         " 0- 3"},
        {"level 30: no gain, floor then spread",
         0,
         30,
         10,
         10,
         std::nullopt,
         80,
         3,
         kStrengthStat,
         {10, 13},
         "10-13"},
        {"level 30: high capped",
         0,
         30,
         24,
         10,
         std::nullopt,
         80,
         3,
         kStrengthStat,
         {24, 25},
         "24-25"},
        {"base above cap: low is base, high is cap",
         0,
         30,
         26,
         9,
         std::nullopt,
         0,
         3,
         kStrengthStat,
         {26, 24},
         "26-24"},
        {"gain truncates", 0, 10, 5, 5, std::nullopt, 55, 2, kAgilityStat, {14, 18}, "14-18"},
        {"peak class shifts the base and the cap",
         0,
         10,
         8,
         5,
         10,
         50,
         3,
         kDefenceStat,
         {20, 25},
         "20-25"},
        {"HP cap is class HP + 50",
         0,
         1,
         30,
         10,
         std::nullopt,
         100,
         3,
         kHitPointsStat,
         {56, 60},
         "56-60"},
        {"HP cap below both ends",
         0,
         1,
         30,
         0,
         std::nullopt,
         100,
         3,
         kHitPointsStat,
         {50, 50},
         "50-50"},
        {"a weaker peak class lowers the base",
         0,
         1,
         30,
         20,
         12,
         100,
         3,
         kHitPointsStat,
         {48, 54},
         "48-54"},
        {"level rule: ally 10", 10, 25, 20, 25, std::nullopt, 90, 3, kMagicStat, {20, 25}, "20-25"},
        {"level rule: capped", 33, 1, 38, 25, std::nullopt, 0, 0, kMagicStat, {38, 40}, "38-40"},
        {"level above 30 loses",
         0,
         31,
         10,
         10,
         std::nullopt,
         127,
         0,
         kStrengthStat,
         {10, 9},
         "10- 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeakInputs in;
        in.ally = c.ally;
        in.level = c.level;
        // The rule is a flag of its own in the input, so the test has to set it for these two
        // allies.
        in.levelRule = c.ally == 10 || c.ally == 33;
        in.abilities.fill(0);
        in.currentClass.fill(0);
        in.abilities[c.stat] = c.ability;
        in.currentClass[c.stat] = c.current;
        // The optional must hold an array before a stat is written through it; the other stats of
        // that class are then 0.
        if (c.peak) {
            in.peakClass = StatArray{};
            (*in.peakClass)[c.stat] = *c.peak;
        }
        in.growthRates[c.stat] = c.growth;
        in.spreads[c.stat] = c.spread;
        const auto ranges = peakRanges(in);
        EXPECT_EQ(ranges[c.stat], c.expected);
        EXPECT_EQ(peakText(ranges[c.stat]), c.text);
    }
}

namespace {
// A class record with the permission bytes set: byte 8 bits 4–7 (types 0–3), byte 9 (types
// 4–11), byte 10 bits 0–3 (types 12–15, and 16, 17), byte 27 bits 4–6 (shields).
std::vector<std::uint8_t> classWith(std::initializer_list<int> types, std::uint8_t byte27 = 0,
                                    std::uint8_t byte19 = 0, std::uint8_t byte21 = 0) {
    // A permission not asked for stays off, as the record starts all zero.
    std::vector<std::uint8_t> r(100, 0);
    // Types sharing a byte add up, hence the OR: types 8 and 9 set bits 4 and 5 of byte 9. Only 0
    // to 15 may be passed; 16 would set bit 4 of byte 10, outside the permission bits.
    for (int t : types) {
        if (t <= 3)
            r[8] |= static_cast<std::uint8_t>(1 << (4 + t));
        else if (t <= 11)
            r[9] |= static_cast<std::uint8_t>(1 << (t - 4));
        else
            r[10] |= static_cast<std::uint8_t>(1 << (t - 12));
    }
    // These three bytes are written whole: 0x10 in byte 27 is shield type 18, 0x10 and 0x20 in
    // byte 19 are the class's lance and great sword skills, and 0x08 in byte 21 its fork skill.
    r[27] = byte27;
    r[19] = byte19;
    r[21] = byte21;
    return r;
}
// Gives the set's types in ascending order with single spaces between, so the expected strings
// must be written that way too.
std::string typesOf(const EquippableSet& set) {
    std::string out;
    for (int t = 0; t < kEquippableTypes; ++t) {
        if (set[static_cast<std::size_t>(t)]) out += (out.empty() ? "" : " ") + std::to_string(t);
    }
    return out;
}
}  // namespace

TEST(UnitRules, EquippableSets) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> record;
        GrantSkills unit;
        const char* types;
    } cases[] = {
        {"swords only: accessories too", classWith({1}), {}, "1 23"},
        {"a shield forbids accessories", classWith({1, 4}, 0x10), {}, "1 4 18"},
        {"all three shields", classWith({}, 0x70), {}, "18 19 20"},
        {"byte 27 bit 7 alone forbids accessories", classWith({1}, 0x80), {}, "1"},
        {"bow brings arrows, no accessory", classWith({8}), {}, "8 21"},
        {"crossbow brings arrows", classWith({9}), {}, "9 21"},
        {"ballista brings its bolts, accessories stay", classWith({10}), {}, "10 22 23"},
        {"holy and dark grant 16 and 17", classWith({14, 15}), {}, "14 15 16 17 23"},
        {"the unit's lance skill", classWith({4}), {.lance = true}, "4 5 23"},
        {"the class's lance skill", classWith({4}, 0, 0x10), {}, "4 5 23"},
        {"great sword from the class, fork from the unit",
         classWith({}, 0, 0x20),
         {.fork = true},
         "2 6 23"},
        {"the class's fork skill", classWith({}, 0, 0, 0x08), {}, "6 23"},
        {"no class record: nothing, whatever the skills", {}, {true, true, true}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typesOf(equippableSet(c.record, c.unit)), c.types) << c.what;

    // Skill 59 must come out as lance and 72 as fork; great sword, left unset, shows that the
    // flags are not mixed up.
    SkillFlags::Field skills{};
    SkillFlags::set(skills, SkillFlags::bitOfSkill(59), true);
    SkillFlags::set(skills, SkillFlags::bitOfSkill(72), true);
    const GrantSkills g = grantSkillsOf(skills);
    EXPECT_TRUE(g.lance);
    EXPECT_FALSE(g.greatSword);
    EXPECT_TRUE(g.fork);
}

TEST(UnitRules, CategoriesTickingAndEquippedSlots) {
    EXPECT_EQ(equipCategory(0), EquipCategory::Weapon);
    EXPECT_EQ(equipCategory(17), EquipCategory::Weapon);
    EXPECT_EQ(equipCategory(18), EquipCategory::ShieldOrAccessory);
    // Accessories share the shields' category, which is why ticking one unticks the other below.
    EXPECT_EQ(equipCategory(23), EquipCategory::ShieldOrAccessory);
    EXPECT_EQ(equipCategory(22), EquipCategory::Arrows);
    EXPECT_EQ(equipCategory(24), EquipCategory::Other);
    EXPECT_EQ(equipCategory(31), EquipCategory::Other);

    // Slots: sword, shield, empty, accessory, arrows, sword.
    std::vector<SlotState> slots = {{true, 1},   {true, 19}, {true, std::nullopt},
                                    {false, 23}, {true, 21}, {false, 1}};
    // Ticking the accessory unticks the shield; the empty slot keeps its tick.
    slots[3].ticked = true;
    // The slot is ticked before the call, which clears only the other slots of its category.
    untickSameCategory(slots, 3);
    EXPECT_FALSE(slots[1].ticked);
    EXPECT_TRUE(slots[2].ticked);
    EXPECT_TRUE(slots[0].ticked);
    // Stored numbers are slot index plus one, with 0 for none, in the order shield, weapon,
    // arrows, accessory: the sword in slot 0 is 1, the arrows in slot 4 are 5. The ticked empty
    // slot appears nowhere.
    EXPECT_EQ(equippedSlots(slots), (EquippedSlots{0, 1, 5, 4}));
    // And the reverse.
    slots[1].ticked = true;
    untickSameCategory(slots, 1);
    EXPECT_FALSE(slots[3].ticked);
    EXPECT_EQ(equippedSlots(slots), (EquippedSlots{2, 1, 5, 0}));
    // Two ticked weapons, as data may hold them: the later slot is stored.
    slots[5].ticked = true;
    EXPECT_EQ(equippedSlots(slots).weapon, 6);
}

// The projection is the peak rule level by level: its last row is the peak estimate, whatever
// the record (levels past 30 included, and the rule of allies 10 and 33).
TEST(UnitRules, TheProjectionEndsAtThePeakEstimate) {
    // The fixed seed repeats the same inputs on each run with the same library, so a failing round
    // can be found again.
    std::mt19937 random(34);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 10'000; ++round) {
        PeakInputs in;
        in.ally = any(0, 34);
        in.level = any(0, 45);
        // Set independently of the ally number, so both rules meet many different inputs.
        in.levelRule = round % 5 == 0;
        for (std::size_t s = 0; s < in.abilities.size(); ++s) {
            in.abilities[s] = any(-30, 90);
            in.currentClass[s] = any(0, 60);
            in.growthRates[s] = any(0, 255);
            in.spreads[s] = any(0, 6);
        }
        // A third of the rounds go without a peak class.
        if (round % 3 != 0) {
            StatArray peak{};
            for (int& stat : peak) stat = any(0, 60);
            in.peakClass = peak;
        }
        const auto rows = projection(in);
        ASSERT_FALSE(rows.empty());
        // A level past 30 is brought down to 30 and gives a single row; level 12 gives 19 rows, 12
        // to 30.
        EXPECT_EQ(rows.front().level, std::min(in.level, 30));
        EXPECT_EQ(rows.back().level, 30);
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(30 - std::min(in.level, 30) + 1));
        // This holds for that single row too, so the loss for levels past 30 must still be worked
        // out from the real level.
        EXPECT_EQ(rows.back().range, peakRanges(in)) << round;
        for (const ProjectionRow& r : rows) {
            // The cap depends on the class and not the level, so it is the same in every row.
            EXPECT_EQ(r.cap, peakCaps(in));
            // Low may stand above the cap when the base does, as in 26-24, so high is held to the
            // larger of the two.
            for (std::size_t s = 0; s < r.cap.size(); ++s)
                EXPECT_LE(r.range[s].high, std::max(r.cap[s], r.range[s].low));
        }
    }
}
