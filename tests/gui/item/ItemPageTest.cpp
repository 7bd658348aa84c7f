/*
 * Drives the item page against a test image: a record is put into the image, the item is picked,
 * the boxes are checked or changed, confirm or a restore is clicked, and the bytes are read back
 * from the image. plainRecord supplies records that the page accepts, so each test spoils just the
 * part it is about. ItemCases runs one such round trip per LoadCase in a table. The last two tests
 * go beyond the page and check that journal undo, and dump and apply run through the command line
 * tool, agree with what the page wrote.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <random>

#include "core/journal/Undo.h"
#include "gui/item/Item.h"
#include "gui/item/ItemFlags.h"
#include "support/PageFixture.h"
#include "support/Process.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::itemid;
namespace table = orvane::core::itemtable;
namespace field = orvane::core::itemfield;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Item numbers count from 1, so item 1 sits at table::kOffset itself and item 20 lies 19 strides,
// 19 * 56 = 1064 bytes, after it. The cast comes before the multiplication to keep the sum in 64
// bits.
constexpr std::uint64_t recordOf(int item) {
    return table::kOffset + static_cast<std::uint64_t>(item - 1) * table::kStride;
}

// A random record with a valid type and values inside the page's ranges, so that confirming
// without changes is possible.
Bytes plainRecord(unsigned seed, int type = 1) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    Bytes r(table::kStride);
    // Bytes that no box covers get random values too, which lets a test notice when confirm
    // changes them. The writes below then replace the parts that must be valid.
    for (auto& b : r) b = static_cast<std::uint8_t>(rng());
    // A view into r, not a copy: what the fields write through s lands in r.
    std::span<std::uint8_t, table::kStride> s(r.data(), table::kStride);
    field::kType.write(s, type);
    for (const ItemBinding& b : kItemBindings) {
        // A binding of width 0 has no bits to write, and one with id 0 is passed over as well.
        if (b.field.width == 0 || b.id == 0) continue;
        // The first remainder picks an offset within the box's range, and the second keeps that
        // offset within the field's own maximum. b.min is added last, so ranges that start below
        // zero work too.
        b.field.write(s,
                      b.min + static_cast<int>(rng() % static_cast<unsigned>(b.max - b.min + 1)) %
                                  (b.field.max() + 1));
    }
    // Rank and effect code must be ones the page can show: rank 7 or code 101, for instance, would
    // be stored as 0, and an unchanged confirm would no longer give the same bytes.
    field::kRank.write(s, 2);
    field::kEffectCode.write(s, 0);
    r[28] = 0x10;   // attack count 4
    // With bit 3 of byte 30 set, confirm stores rank 0 and the rank 2 written above would be lost.
    r[30] &= 0xF7;  // not rank-free
    // Bits 6 and 7 of byte 22 (22 * 8 + 6 = 182) are cleared by confirm. Setting them here makes
    // that visible and also shows whether a refused confirm wrote anything.
    r[22] |= 0xC0;  // bits 182–183 set
    return r;
}

// Adds item numbers to the page fixture. pick turns an item number into a list row, which counts
// from 0, and record reads the image rather than the page, so it shows what was really stored.
// span only refers to the vector, which must outlive it.
struct ItemPage : PageFixture<CItem> {
    void pick(int item) { pickRow(kItemList, item - 1); }
    Bytes record(int item) const { return image.get(recordOf(item), table::kStride); }
    std::span<const std::uint8_t, table::kStride> span(const Bytes& r) const {
        return std::span<const std::uint8_t, table::kStride>(r.data(), table::kStride);
    }
};

}  // namespace

TEST_F(ItemPage, StartsHiddenWithTheItemList) {
    auto* list = page->controlAs<QListWidget>(kItemList);
    // Asserted rather than expected, because item(5) below returns null when the list is too
    // short.
    ASSERT_EQ(list->count(), 642);
    // Row 5 is item 6; the space at the end belongs to the name.
    EXPECT_EQ(list->item(5)->text(), QString::fromUtf8("ナルコーゼ "));
    for (int id : {kConfirm, kRestore, kPersonal, kAccessoryEffect, kUnprovenLabel})
        EXPECT_FALSE(page->control(id)->isVisible()) << id;
    EXPECT_TRUE(page->control(kRestoreAll)->isVisible());
    int hidden = 0;
    for (const ItemFlag& f : kItemFlags) {
        // A missing control stops the test here, before the lines below use it.
        ASSERT_TRUE(page->control(f.id)) << f.id;
        EXPECT_EQ(page->text(f.id), QString::fromUtf8(f.caption));
        if (!page->control(f.id)->isVisible()) ++hidden;
    }
    EXPECT_EQ(hidden, 36);
    EXPECT_EQ(page->text(1256), QStringLiteral("2901"));
    // The number boxes' labels: caption and range, as the fields state them.
    QStringList labels;
    // findChildren goes through the whole widget tree and includes hidden labels, so this works
    // although no item has been picked yet.
    for (const QLabel* label : page->findChildren<QLabel*>()) labels << label->text();
    for (const char* text : {"基础攻击力[0,60]", "攻击回数[1,7]", "价格[0,65535]", "命中[-120,120]",
                             "被致命[0,120]", "参数[0,100]", "种类", "强度"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(page->text(kUnlimitedRange), QString::fromUtf8("无限射程"));

    // Where the suite runs on a real X server, keep a picture of a loaded item to look at.
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // Done last, because loading an item changes which controls are visible and would upset
        // the checks above.
        image.put(recordOf(35), plainRecord(35));
        pick(35);
        page->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/item-page.png"));
    }
}

TEST_F(ItemPage, FirstAndLastItemsAndAnUnchangedConfirm) {
    // The two ends of the list, where a wrong start or count in the record offset would show
    // first.
    for (int item : {1, 642}) {
        const Bytes original = plainRecord(static_cast<unsigned>(item));
        image.put(recordOf(item), original);
        pick(item);
        EXPECT_EQ(page->text(1025), QString::number(field::kBaseAttack.read(span(original))))
            << item;
        click(kConfirm);
        EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
        Bytes expected = original;
        // The one difference allowed. Every other bit, random ones included, has to survive being
        // loaded into the boxes and written back.
        expected[22] &= 0x3F;  // bits 182–183 written as 0
        EXPECT_EQ(record(item), expected) << item;
    }
    // Item 643 does not exist; its offset is the first byte after the table, which must still be
    // zero after item 642 was written.
    EXPECT_EQ(image.get(recordOf(643), 4), Bytes(4, 0));  // nothing past the last record
}

// One round trip through the page. The steps are plain function pointers, so the lambdas in the
// table can't capture anything and get the record or the fixture as an argument.
struct LoadCase {
    const char* name;
    void (*prepare)(Bytes&);
    void (*check)(ItemPage&);      // what the page shows after loading
    void (*act)(ItemPage&);        // what the user does before confirming (may be null)
    void (*stored)(const Bytes&);  // what confirm stores
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class ItemCases : public ItemPage, public testing::WithParamInterface<LoadCase> {};

// The order matters: prepare changes the record before it reaches the image, check sees the page
// as loaded, act comes after that, and stored gets the bytes read back after confirm. An empty
// message list shows that confirm had no complaint about the values.
TEST_P(ItemCases, LoadShowAndStore) {
    const LoadCase& c = GetParam();
    Bytes r = plainRecord(11);
    c.prepare(r);
    image.put(recordOf(20), r);
    pick(20);
    c.check(*this);
    if (c.act) c.act(*this);
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
    c.stored(record(20));
}

namespace {
// w gives a writable view and ro a read-only one, both over the vector's own memory. The vector
// must hold a full record of kStride bytes.
std::span<std::uint8_t, table::kStride> w(Bytes& r) {
    return std::span<std::uint8_t, table::kStride>(r.data(), table::kStride);
}
std::span<const std::uint8_t, table::kStride> ro(const Bytes& r) {
    return std::span<const std::uint8_t, table::kStride>(r.data(), table::kStride);
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Fields, ItemCases,
    testing::Values(
        LoadCase{"UnlimitedRange", [](Bytes& r) { field::kMaxRange.write(w(r), 31); },
                 [](ItemPage& p) {
                     // A raw 31 stands for unlimited. The box shows 30 and is locked, yet confirm
                     // must store 31 again and not the 30 on display.
                     EXPECT_TRUE(p.page->isChecked(kUnlimitedRange));
                     EXPECT_FALSE(p.page->control(kMaxRange)->isEnabled());
                     EXPECT_EQ(p.page->text(kMaxRange), QStringLiteral("30"));
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(field::kMaxRange.read(ro(r)), 31); }},
        LoadCase{"UnlimitedRangeUnticked", [](Bytes& r) { field::kMaxRange.write(w(r), 31); },
                 [](ItemPage&) {},
                 [](ItemPage& p) {
                     // Taking the tick away frees the box and sets it to 0, so confirm stores 0
                     // and not the 30 shown before.
                     p.click(kUnlimitedRange);
                     EXPECT_EQ(p.page->text(kMaxRange), QStringLiteral("0"));
                     EXPECT_TRUE(p.page->control(kMaxRange)->isEnabled());
                 },
                 [](const Bytes& r) { EXPECT_EQ(field::kMaxRange.read(ro(r)), 0); }},
        LoadCase{"RankBAndCriticalTaken5",
                 [](Bytes& r) {
                     field::kRank.write(w(r), 2);
                     field::kCriticalTaken.write(w(r), 5);
                 },
                 [](ItemPage& p) {
                     EXPECT_EQ(p.page->text(kRank), QStringLiteral("B"));
                     EXPECT_EQ(p.page->text(1050), QStringLiteral("5"));
                 },
                 nullptr,
                 [](const Bytes& r) {
                     EXPECT_EQ(field::kRank.read(ro(r)), 2);
                     EXPECT_EQ(field::kCriticalTaken.read(ro(r)), 5);
                 }},
        LoadCase{"RankSevenShowsNothingStoresS", [](Bytes& r) { field::kRank.write(w(r), 7); },
                 [](ItemPage& p) { EXPECT_EQ(p.page->curSel(kRank), -1); }, nullptr,
                 [](const Bytes& r) { EXPECT_EQ(field::kRank.read(ro(r)), 0); }},
        LoadCase{"RankFreeStoresZero",
                 [](Bytes& r) {
                     // Rank 5 would be valid on its own; it is the flag in byte 30 that empties
                     // the rank box and makes confirm store 0.
                     field::kRank.write(w(r), 5);
                     r[30] |= 0x08;
                 },
                 [](ItemPage& p) {
                     EXPECT_TRUE(p.page->isChecked(kRankFree));
                     EXPECT_FALSE(p.page->control(kRank)->isEnabled());
                     EXPECT_EQ(p.page->curSel(kRank), -1);
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(field::kRank.read(ro(r)), 0); }},
        LoadCase{"Code104OnAccessory",
                 [](Bytes& r) {
                     field::kType.write(w(r), 23);
                     r[27] = 104;
                 },
                 [](ItemPage& p) {
                     EXPECT_TRUE(p.page->control(kAccessoryEffect)->isVisible());
                     EXPECT_FALSE(p.page->control(kWeaponEffect)->isVisible());
                     // The same code 104 is entry 3 in either effect list. For type 23 it is
                     // loaded into the accessory list, and the weapon list stays at entry 0.
                     EXPECT_EQ(p.page->curSel(kAccessoryEffect), 3);
                     EXPECT_EQ(p.page->curSel(kWeaponEffect), 0);
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(r[27], 104); }},
        LoadCase{"Code104OnWeapon", [](Bytes& r) { r[27] = 104; },
                 [](ItemPage& p) {
                     EXPECT_TRUE(p.page->control(kWeaponEffect)->isVisible());
                     EXPECT_EQ(p.page->curSel(kWeaponEffect), 3);
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(r[27], 104); }},
        LoadCase{"Code104OnShield",
                 [](Bytes& r) {
                     field::kType.write(w(r), 19);
                     r[27] = 104;
                 },
                 [](ItemPage& p) {
                     // Type 19 shows the accessory list but loads the code into the hidden weapon
                     // list. A confirm that looked only at the visible list would find entry 0 and
                     // lose the 104.
                     EXPECT_TRUE(p.page->control(kAccessoryEffect)->isVisible());
                     EXPECT_EQ(p.page->curSel(kAccessoryEffect), 0);
                     EXPECT_EQ(p.page->curSel(kWeaponEffect),
                               3);  // hidden, and still holding the code
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(r[27], 104); }},
        LoadCase{"UnknownCode101", [](Bytes& r) { r[27] = 101; },
                 [](ItemPage& p) {
                     // A code found in neither list leaves both at entry 0, so even an unchanged
                     // confirm replaces 101 with 0.
                     EXPECT_EQ(p.page->curSel(kWeaponEffect), 0);
                     EXPECT_EQ(p.page->curSel(kAccessoryEffect), 0);
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(r[27], 0); }},
        LoadCase{"TypeChangedTo24", [](Bytes& r) { r[27] = 113; },
                 [](ItemPage& p) { EXPECT_EQ(p.page->curSel(kWeaponEffect), 7); },
                 [](ItemPage& p) {
                     auto* combo = p.page->controlAs<QComboBox>(kType);
                     // A real key press makes the combo emit activated, as a user's choice does;
                     // setCurrentIndex alone would not.
                     combo->setFocus();
                     QTest::keyClick(combo, Qt::Key_End);  // the last type, "道具等"
                     EXPECT_EQ(p.page->curSel(kType), 24);
                     EXPECT_FALSE(p.page->control(kWeaponEffect)->isVisible());
                     EXPECT_FALSE(p.page->control(kAccessoryEffect)->isVisible());
                     EXPECT_FALSE(p.page->control(kPlusAlpha)->isVisible());
                 },
                 [](const Bytes& r) {
                     // Code 113 was entry 7 of the weapon list. Type 24 shows neither effect list,
                     // and the old code must not stay behind in the record.
                     EXPECT_EQ(r[27], 0);
                     EXPECT_EQ(field::kType.read(ro(r)), 24);
                 }},
        LoadCase{"DaggerShowsPlusAlpha", [](Bytes& r) { field::kType.write(w(r), 0); },
                 [](ItemPage& p) { EXPECT_TRUE(p.page->control(kPlusAlpha)->isVisible()); },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(field::kType.read(ro(r)), 0); }},
        LoadCase{"Byte28x86", [](Bytes& r) { r[28] = 0x86; },
                 [](ItemPage& p) {
                     // Bit 7 alone gives count 7. The lower bits of 0x86, 0x04 and 0x02, are
                     // neither shown as a smaller count nor as the women-only tick, and confirm
                     // drops them, leaving 0x80.
                     EXPECT_EQ(p.page->text(kAttackCount), QStringLiteral("7"));
                     EXPECT_FALSE(p.page->isChecked(kWomenOnly));
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(r[28], 0x80); }},
        LoadCase{"AttackCountOne", [](Bytes&) {}, [](ItemPage&) {},
                 [](ItemPage& p) { p.type(kAttackCount, "1"); },
                 [](const Bytes& r) { EXPECT_EQ(r[28], 0); }},
        LoadCase{"AttackCountTwoWomenOnly", [](Bytes&) {}, [](ItemPage&) {},
                 [](ItemPage& p) {
                     p.type(kAttackCount, "2");
                     p.click(kWomenOnly);
                 },
                 [](const Bytes& r) { EXPECT_EQ(r[28], 4 + 2); }},
        LoadCase{"DefenceMinus30AndPrice", [](Bytes&) {}, [](ItemPage&) {},
                 [](ItemPage& p) {
                     p.type(1038, "-30");
                     p.type(1035, "65535");
                 },
                 [](const Bytes& r) {
                     // The defence takes six bits in two's complement: -30 is stored as 64 - 30 =
                     // 34. The mask leaves out the two upper bits of the byte. The highest price
                     // fills bytes 8 and 9 completely.
                     EXPECT_EQ(r[12] & 0x3F, 34);
                     EXPECT_EQ(r[8], 0xFF);
                     EXPECT_EQ(r[9], 0xFF);
                 }},
        LoadCase{"UnknownTypeKeepsItsBits",
                 [](Bytes& r) {
                     // 0xFE is 11111110 in binary: the low five bits give type 30, the upper three
                     // are the low bits of the base attack. Clearing the low bits of byte 1 keeps
                     // that attack at 7; left random, it could come to 63, above the page's limit
                     // of 60, and confirm would refuse it.
                     r[0] = 0xFE;  // type 30, base attack low bits set
                     r[1] &= 0xF8;
                 },
                 [](ItemPage& p) {
                     // No entry matches type 30, so nothing is selected, and confirm has to leave
                     // the type bits alone instead of storing a type 0.
                     EXPECT_EQ(p.page->curSel(kType), -1);
                     EXPECT_FALSE(p.page->control(kWeaponEffect)->isVisible());
                 },
                 nullptr, [](const Bytes& r) { EXPECT_EQ(r[0], 0xFE); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ItemPage, ConfirmKeepsWhatThePageDoesNotOwn) {
    Bytes r = plainRecord(5);
    r[4] |= 0xF0;  // carried nibble
    r[7] |= 0xF0;
    // Bit 2 is clear in 0x8B, so the click below ticks the box: 0x8B + 0x04 = 0x8F.
    r[29] = 0x8B;  // hidden flags 2901, 2902, 2908, 2980 and one shown flag
    image.put(recordOf(100), r);
    pick(100);
    type(1025, "33");
    click(1258);  // 全防御无效化 (byte 29 bit 2): tick it
    click(kConfirm);
    const Bytes after = record(100);
    // These bytes, and 39 to 55 below, hold random values from plainRecord, so a confirm that
    // zeroed them or built the record afresh would fail here.
    for (std::size_t b : {10u, 11u, 23u, 24u, 25u}) EXPECT_EQ(after[b], r[b]) << b;
    for (std::size_t b = 39; b < 56; ++b) EXPECT_EQ(after[b], r[b]) << b;
    EXPECT_EQ(after[4] & 0xF0, 0xF0);
    EXPECT_EQ(after[7] & 0xF0, 0xF0);
    EXPECT_EQ(after[22] & 0xC0, 0);
    EXPECT_EQ(after[29], 0x8F);  // the box ticked, the hidden bits as they were
    EXPECT_EQ(field::kBaseAttack.read(span(after)), 33);
}

TEST_F(ItemPage, RawMinus32IsShownAndRefused) {
    Bytes r = plainRecord(6);
    // Six signed bits reach down to -32, but the box accepts only -30 to 30, so an image can hold
    // a value that the page shows and won't store.
    field::kDefence.write(std::span<std::uint8_t, table::kStride>(r.data(), table::kStride), -32);
    image.put(recordOf(3), r);
    pick(3);
    EXPECT_EQ(page->text(1038), QStringLiteral("-32"));
    click(kConfirm);
    EXPECT_EQ(scripted.messages,
              QStringList{QString::fromUtf8("“请填入一个在-30和30之间的整数。”")});
    EXPECT_TRUE(page->control(1038)->hasFocus());
    // The whole record is compared: a refused confirm must write nothing at all, not even the
    // clearing of bits 182–183.
    EXPECT_EQ(record(3), r);
}

TEST_F(ItemPage, RestoreOneAndRestoreAll) {
    Bytes backup = plainRecord(8);
    image.put(recordOf(7) + table::kBackupDistance, backup);
    // The live record is filled with a different pattern, so the match below can only come from
    // the backup.
    image.put(recordOf(7), Bytes(table::kStride, 0x33));
    pick(7);
    click(kRestore);
    EXPECT_EQ(record(7), backup);
    EXPECT_EQ(page->text(1025), QString::number(field::kBaseAttack.read(span(backup))));

    Bytes all(table::kRestoreAllBytes);
    // Because 13 is odd, any 256 bytes in a row all differ, and a copy shifted by a few bytes
    // can't match. The first byte is 1, not 0.
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 13 + 1);
    image.put(table::kBackupOffset, all);
    scripted.yesNoAnswers = {true};
    click(kRestoreAll);
    EXPECT_EQ(scripted.messages.back(), QString::fromUtf8(kRestoreAllItemsQuestion));
    EXPECT_EQ(image.get(table::kOffset, table::kRestoreAllBytes), all);
    // The byte just after the restored range is still 0, so the copy did not run too far.
    EXPECT_EQ(image.get(table::kOffset + table::kRestoreAllBytes, 1)[0], 0);
    // Restoring everything puts the list back on its first row, and the box must show item 1 from
    // the restored bytes, which are the first 56 of the pattern.
    EXPECT_EQ(page->curSel(kItemList), 0);
    EXPECT_EQ(page->text(1025), QString::number(field::kBaseAttack.read(
                                    std::span<const std::uint8_t, 56>(all.data(), 56))));
}

TEST_F(ItemPage, ConfirmAndRestoresAreUndoneToTheByte) {
    namespace table = orvane::core::itemtable;
    // Live and reference tables that differ, so that every operation changes something.
    Bytes live(table::kRestoreAllBytes), reference(table::kRestoreAllBytes);
    // The two patterns agree only where i is a multiple of 128, so no 56-byte record is the same
    // in both. Item 31, for example, starts at byte 1680 with 240 in the live table and 80 in the
    // reference.
    for (std::size_t i = 0; i < live.size(); ++i) {
        live[i] = static_cast<std::uint8_t>(i * 7);
        reference[i] = static_cast<std::uint8_t>(i * 13);
    }
    image.put(table::kOffset, live);
    image.put(table::kBackupOffset, reference);
    const std::function<void()> operations[] = {
        [&] {
            pick(30);
            type(1038, QStringLiteral("-3"));  // 守备
            click(kConfirm);
        },
        [&] {
            pick(31);
            click(kRestore);
        },
        [&] {
            scripted.yesNoAnswers = {true};
            click(kRestoreAll);
        },
    };
    // Each round undoes its own operation, so the next one starts from the same table again.
    for (const auto& operation : operations) {
        const Bytes before = image.get(table::kOffset, table::kRestoreAllBytes);
        operation();
        // Guards the test itself: if a confirm were refused or a restore did nothing, the
        // comparison after the undo would pass without proving anything.
        ASSERT_NE(image.get(table::kOffset, table::kRestoreAllBytes), before);
        // Takes back one step, using the image and the home directory that the page worked with.
        const auto undone = orvane::core::journal::undo(image.path(), home.path(), 1);
        ASSERT_TRUE(undone.ok) << undone.error;
        EXPECT_EQ(image.get(table::kOffset, table::kRestoreAllBytes), before)
            << undone.done.front();
    }
}

// A dump taken before a confirm on the page, applied after it: the page's change stays, the
// dump's own edits are made, and the page's field edited in the dump too is a conflict.
TEST_F(ItemPage, ADumpTakenBeforeAConfirmKeepsThePagesChange) {
    image.put(recordOf(30), plainRecord(30));
    image.put(recordOf(31), plainRecord(31));
    // The tool runs as a separate process but is given the page's home directory.
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), ORVANE_CLI_PATH);
        return runProcess(args, {"ORVANE_HOME=" + home.path()});
    };
    const TempDir files;
    const auto old = cli({"dump", "items", image.path()});
    ASSERT_EQ(old.status, 0) << old.err;
    pick(30);
    type(1038, QStringLiteral("11"));  // 守备
    click(kConfirm);
    const auto now = cli({"dump", "items", image.path()});
    // The field the page changed, found as the one cell of item 30 that differs.
    const auto rowOf = [](const std::string& tsv, const std::string& key) {
        // Splits the line whose first cell is key. The newline before and the tab after make the
        // match exact, so "30" finds neither "300" nor a 30 in another column. Empty cells are
        // kept, which keeps positions in step with the header.
        std::vector<std::string> cells;
        const std::size_t at = tsv.find("\n" + key + "\t") + 1;
        const std::string line = tsv.substr(at, tsv.find('\n', at) - at);
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        // The last cell has no tab after it, so the loop leaves it over.
        cells.push_back(line.substr(from));
        return cells;
    };
    // The header is the first line and has no newline before it; one is added so that rowOf can
    // find it.
    const auto header = rowOf("\n" + old.out, "items");
    const auto before = rowOf(old.out, "30"), after = rowOf(now.out, "30");
    std::vector<std::size_t> changed;
    // The first two cells and the last one are not compared.
    for (std::size_t c = 2; c + 1 < before.size(); ++c) {
        if (before[c] != after[c]) changed.push_back(c);
    }
    ASSERT_EQ(changed.size(), 1u) << now.out;
    const std::string field = header[changed[0]];
    EXPECT_EQ(after[changed[0]], "11");
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    // The old dump with its own edits: a price of item 30 and a weight of item 31.
    const auto edited = [&](bool alsoThePagesField) {
        std::string tsv = old.out;
        // Builds the old line and the new one side by side, then swaps them in the text. The row
        // is read from the current tsv, so a second edit to item 30 keeps the first. The search
        // includes both newlines, but only the line between them is replaced.
        auto replaceCell = [&](const std::string& key, std::size_t c, const std::string& value) {
            auto cells = rowOf(tsv, key);
            std::string line, was;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                was += (i ? "\t" : "") + cells[i];
                line += (i ? "\t" : "") + (i == c ? value : cells[i]);
            }
            tsv.replace(tsv.find("\n" + was + "\n") + 1, was.size(), line);
        };
        replaceCell("30", column("price"), "1234");
        replaceCell("31", column("weight"), "5");
        if (alsoThePagesField) replaceCell("30", changed[0], "7");
        const std::string path = files.file("old.tsv");
        writeAll(path, tsv);
        return path;
    };
    // The page's field now has three values: the one in the old dump, 11 in the image and 7 in the
    // edited dump. Neither change may silently win, so apply refuses with status 1 and names all
    // three.
    auto r = cli({"apply", image.path(), edited(true)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(", " + field + ": the image holds 11, the dump changes " +
                         before[changed[0]] + " → 7"),
              std::string::npos)
        << r.err;
    r = cli({"apply", image.path(), edited(false)});
    ASSERT_EQ(r.status, 0) << r.err;
    // Two lines, one for the price and one for the weight. The price is still reported as changing
    // from its old value, which shows that the refused apply before did not write its price.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
    EXPECT_NE(r.out.find(": price " + before[column("price")] + " → 1234\n"), std::string::npos)
        << r.out;
    // The dump still carries the old value of the page's field, but nobody edited it there, so
    // apply must leave it out and the 11 stays.
    EXPECT_EQ(r.out.find(field), std::string::npos) << r.out;
    EXPECT_EQ(rowOf(cli({"dump", "items", image.path()}).out, "30")[changed[0]], "11");
    // The page shows what the image holds now.
    pick(31);
    // Item 30 was already the picked one, so the page goes to 31 and back to load it from the
    // image again.
    pick(30);
    EXPECT_EQ(page->text(1038), QStringLiteral("11"));
}
