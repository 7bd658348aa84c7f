// What the user sees of every dialog: captions whole, every character in the dialog font, check
// squares and group frames where the templates put them, standard buttons in Chinese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMessageBox>
#include <QRawFont>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <functional>
#include <set>
#include <tuple>

#include "core/lists/NameLists.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/OrvaneDlg.h"
#include "gui/character/Bag.h"
#include "gui/character/Character.h"
#include "gui/character/Face.h"
#include "gui/class/Class.h"
#include "gui/dialog/DataExchange.h"
#include "gui/dialog/DialogLook.h"
#include "gui/dialog/DialogUnits.h"
#include "gui/dialog/DropDown.h"
#include "gui/dialog/Page.h"
#include "gui/enemy/Enemy.h"
#include "gui/enemy/Map.h"
#include "gui/item/Item.h"
#include "gui/item/ItemUser.h"

using namespace orvane::gui;

namespace {

// Holds a function instead of the template itself, so the template is fetched when a test runs and
// not while statics are being initialised.
struct NamedTemplate {
    const char* name;
    const DialogTemplate& (*get)();
};

const NamedTemplate kTemplates[] = {
    {"main window", &mainWindowTemplate}, {"about", &aboutTemplate},
    {"class page", &classTemplate},       {"item page", &itemTemplate},
    {"portrait picker", &faceTemplate},   {"ally page", &characterTemplate},
    {"inventory", &bagTemplate},          {"personal weapons", &itemUserTemplate},
    {"enemy page", &enemyTemplate},       {"map", &mapTemplate},
};

// Width in pixels a caption needs in its control.
int needed(const ControlSpec& c, const QFontMetrics& metrics) {
    // Measured with the metrics passed in, which must be those of the dialog font for the result
    // to mean anything.
    const int text = metrics.horizontalAdvance(QString::fromUtf8(c.caption));
    switch (c.kind) {
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            // The square and the gap after it come before the text, so they take their share of
            // the control's width.
            return indicatorSize() + indicatorSpacing() + text;
        case ControlKind::PushButton:
            // A button needs 4 px beyond its text: a caption of 40 px asks for 44.
            return text + 4;
        case ControlKind::GroupBox:
            // The lead before a group title is given in dialog units and is converted first, as
            // the sum is in pixels.
            return dialogUnitsToPixels(5) + text + 2;
        default:
            return text;
    }
}

}  // namespace

TEST(DialogLook, EveryCaptionFitsItsControl) {
    const QFontMetrics metrics(dialogFont());
    // Failures are collected and reported together at the end, so one run names every caption that
    // is too narrow.
    QStringList tooNarrow;
    for (const NamedTemplate& t : kTemplates) {
        for (const ControlSpec& c : t.get().controls) {
            // Hidden boxes that no page ever shows (SAVE, LOAD, the unexplained item flags) are
            // left out; those a page shows later (修改确定, 还原) are short enough anyway.
            if (!c.caption || c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox ||
                (c.style & kHidden))
                continue;
            // The template gives widths in dialog units, while text is measured in pixels. A
            // caption that needs exactly what it has still fits, since only needs > has is
            // reported.
            const int has = dialogUnitsToPixels(c.w), needs = needed(c, metrics);
            if (needs > has) {
                tooNarrow << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5")
                                 .arg(QString::fromUtf8(t.name))
                                 .arg(c.id)
                                 .arg(QString::fromUtf8(c.caption))
                                 .arg(needs)
                                 .arg(has);
            }
            // Width alone is not enough for these two kinds: a square higher than its control
            // would be cut at the top or bottom.
            if ((c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton) &&
                indicatorSize() > dialogUnitsToPixels(c.h)) {
                tooNarrow
                    << QStringLiteral("%1: %2 square higher than the box").arg(t.name).arg(c.id);
            }
        }
    }
    EXPECT_TRUE(tooNarrow.isEmpty()) << tooNarrow.join(QLatin1Char('\n')).toStdString();
}

TEST(DialogLook, EveryTextIsInTheDialogFontItself) {
    // The font chosen, not a fallback Qt might find on this machine only.
    const QStringList chain{QString::fromUtf8("宋体"), QStringLiteral("SimSun"),
                            QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
    // Comes first, because the search for missing characters says little if the dialogs run in
    // some other family.
    ASSERT_TRUE(chain.contains(dialogFontFamily())) << dialogFontFamily().toStdString();
    // QRawFont stands for one physical font and does not merge in others, so supportsCharacter
    // answers for this font alone. Text drawn through QFont could borrow a glyph elsewhere and
    // hide the gap.
    const QRawFont raw = QRawFont::fromFont(dialogFont());
    // An invalid font would support nothing, and every character would be listed as missing.
    ASSERT_TRUE(raw.isValid());

    QStringList texts;
    using List = const std::vector<std::string>& (*)();
    // The lists are given as functions and called in the loop. A new name list has to be added
    // here, or its characters go unchecked.
    for (List list : {&orvane::core::itemNamesWithGroupLetters, &orvane::core::classNames,
                      &orvane::core::allyAndSkillNames, &orvane::core::chapterNames,
                      &orvane::core::weaponTypeNames, &orvane::core::weaponEffectNames,
                      &orvane::core::accessoryEffectNames, &orvane::core::enemyActionNames,
                      &orvane::core::moveTypeNames, &orvane::core::horseNames,
                      &orvane::core::weaponRankNames}) {
        for (const std::string& name : list()) texts << QString::fromStdString(name);
    }
    for (const NamedTemplate& t : kTemplates) {
        if (t.get().caption) texts << QString::fromUtf8(t.get().caption);
        for (const ControlSpec& c : t.get().controls) {
            if (c.caption) texts << QString::fromUtf8(c.caption);
        }
    }
    // Messages appear in no template, so they are listed by hand; a new one must be added here as
    // well.
    for (const char* m :
         {kImageMissingMessage, kWriteFailedMessage, kWriteFailedRestoredMessage,
          kWriteCompleteUnmarkedMessage, kInterruptedUndoRolledBackMessage,
          kInterruptedRedoRolledBackMessage, kImageChangedMessage, kSizeWarning, kImageFilter,
          kAboutEntry, kRestoreAllClassesQuestion, kRestoreAllItemsQuestion, ddxmessage::kNotShort,
          ddxmessage::kNotByte, ddxmessage::kNotUnsigned, ddxmessage::kOutOfRange}) {
        texts << QString::fromUtf8(m);
    }
    QString missing;
    for (const QString& text : texts) {
        // Walks over whole code points, so a character outside the basic plane is looked up once
        // and not as two surrogates.
        for (char32_t c : text.toUcs4()) {
            // Spaces, line breaks and other control characters are passed over, as they need no
            // glyph. A character already noted is not added again, which keeps the report short.
            if (c > 0x20 && !raw.supportsCharacter(c) &&
                !missing.contains(QString::fromUcs4(&c, 1)))
                missing += QString::fromUcs4(&c, 1);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
}

TEST(DialogLook, CheckSquaresAndGroupFramesSitWhereTheTemplatesPutThem) {
    // A small template of its own, so the positions checked do not depend on any real page: one
    // group box and one check box only 8 units high, where a square could easily stick out.
    const DialogTemplate t{903,
                           "框",
                           200,
                           100,
                           {{10, ControlKind::GroupBox, "职业特技", 5, 5, 150, 60},
                            {11, ControlKind::CheckBox, "神舞剣", 10, 20, 36, 8}}};
    Dialog dialog(t);
    dialog.show();
    auto* box = dialog.controlAs<QCheckBox>(11);
    QStyleOptionButton option;
    // The style computes its rectangles from an option and the widget, so the option is first
    // filled from the live check box.
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    EXPECT_GE(square.top(), 0);
    EXPECT_LE(square.bottom(), box->height() - 1);  // top and bottom lines inside the box
    const QRect caption = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    // The caption may start no further right than square plus gap. That is the same sum needed()
    // reckons with, so a larger offset here would make the widths checked there too small.
    EXPECT_LE(caption.left(), indicatorSize() + indicatorSpacing());

    auto* group = dialog.controlAs<QGroupBox>(10);
    QStyleOptionGroupBox g;
    g.initFrom(group);
    // initFrom copies only what all widgets share. The title and the wanted parts are set by hand,
    // because the label's rectangle depends on them.
    g.text = group->title();
    g.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        group->style()->subControlRect(QStyle::CC_GroupBox, &g, QStyle::SC_GroupBoxLabel, group);
    const QRect frame =
        group->style()->subControlRect(QStyle::CC_GroupBox, &g, QStyle::SC_GroupBoxFrame, group);
    // The frame's top line runs through the title, not below it.
    EXPECT_GT(frame.top(), label.top());
    // With the check above, this puts the frame's top line strictly between the title's upper and
    // lower edge.
    EXPECT_LT(frame.top(), label.bottom());
    // The title starts at the very top of the control, so the frame does not push it down.
    EXPECT_EQ(label.top(), 0);
}

TEST(DialogLook, StandardButtonsAndTheFileDialogAreChinese) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Orvane"),
                         QString::fromUtf8(kRestoreAllClassesQuestion),
                         QMessageBox::Yes | QMessageBox::No);
    // Removes the mark Qt uses for the shortcut letter, so that the captions can be compared as
    // plain text.
    auto plain = [](QAbstractButton* b) {
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        return text;
    };
    // Only the start is compared, since a translated caption may carry a shortcut letter after the
    // word.
    EXPECT_TRUE(plain(question.button(QMessageBox::Yes)).startsWith(QString::fromUtf8("是")))
        << plain(question.button(QMessageBox::Yes)).toStdString();
    EXPECT_TRUE(plain(question.button(QMessageBox::No)).startsWith(QString::fromUtf8("否")));
    QMessageBox notice(QMessageBox::Warning, QStringLiteral("Orvane"), QStringLiteral("x"),
                       QMessageBox::Ok);
    EXPECT_TRUE(plain(notice.button(QMessageBox::Ok)).startsWith(QString::fromUtf8("确定")))
        << plain(notice.button(QMessageBox::Ok)).toStdString();
    // tr returns its source text when no translation is found, so a different result shows that
    // the file dialog's own texts are translated too.
    EXPECT_NE(QFileDialog::tr("Look in:"), QStringLiteral("Look in:"));

    // Pictures are saved only when the variable names a directory; a normal run skips this block
    // and shows no window.
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        question.show();
        // The window has to be on screen before it is grabbed, or the picture could miss what is
        // not yet drawn.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&question));
        EXPECT_TRUE(
            question.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/question.png")));
        CAboutDlg about;
        about.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&about));
        EXPECT_TRUE(about.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/about.png")));
    }
}

// No control hides part of another: in particular no closed drop-down list runs into the row
// below it, whatever the font's line height. Left out: frames, and controls that are never
// shown together (both hidden by the template, or laid over another on purpose).
TEST(DialogLook, NoTwoControlsOfATemplateOverlap) {
    // The two ids stand in template order, the earlier control first. The lookup below builds its
    // key the same way, so a pair written the other way round would never match.
    const std::set<std::tuple<std::string, int, int>> layeredOnPurpose = {
        {"main window", 1165, 1021},
        {"main window", 1165, 1022},  // SAVE and LOAD, never shown
        {"main window", 1165, 1347},  // the progress bar, while it runs
        {"item page", 1214, 1216},    // the weapon and the accessory effect list, one at a time
    };
    QStringList overlaps;
    for (const NamedTemplate& t : kTemplates) {
        // Builds the dialog without showing it; the geometry given at creation is enough for the
        // comparison.
        Dialog dialog(t.get());
        const auto& cs = t.get().controls;
        auto rect = [&](const ControlSpec& c) {
            // Takes the real widget's rectangle where there is one, because that is what the user
            // sees. Controls without an id cannot be looked up, so theirs is converted from the
            // template.
            if (c.id != kNoId) return dialog.control(c.id)->geometry();
            return QRect(dialogUnitsToPixels(c.x), dialogUnitsToPixels(c.y),
                         dialogUnitsToPixels(c.w), dialogUnitsToPixels(c.h));
        };
        // These kinds are drawn around other controls, so an overlap with them is expected.
        auto frame = [](const ControlSpec& c) {
            return c.kind == ControlKind::GroupBox || c.kind == ControlKind::EtchedLine ||
                   c.kind == ControlKind::TabControl;
        };
        for (std::size_t a = 0; a < cs.size(); ++a) {
            // Starting at a + 1 looks at each pair once and never compares a control with itself.
            for (std::size_t b = a + 1; b < cs.size(); ++b) {
                const ControlSpec& ca = cs[a];
                const ControlSpec& cb = cs[b];
                // A pair is skipped only when both are hidden. One hidden and one visible control
                // are still compared, since the page may show the hidden one later.
                if (frame(ca) || frame(cb) || ((ca.style & kHidden) && (cb.style & kHidden)))
                    continue;
                if (layeredOnPurpose.count({t.name, ca.id, cb.id})) continue;
                const QRect ra = rect(ca), rb = rect(cb);
                // True when the two share at least one pixel. Controls that merely touch pass: one
                // covering x 0 to 9 and the next starting at 10 do not intersect.
                if (ra.intersects(rb)) {
                    // Gives position and size of both controls in pixels, so the culprit can be
                    // found from the message alone.
                    overlaps << QStringLiteral("%1: %2 [%3,%4 %5x%6] and %7 [%8,%9 %10x%11]")
                                    .arg(t.name)
                                    .arg(ca.id)
                                    .arg(ra.x())
                                    .arg(ra.y())
                                    .arg(ra.width())
                                    .arg(ra.height())
                                    .arg(cb.id)
                                    .arg(rb.x())
                                    .arg(rb.y())
                                    .arg(rb.width())
                                    .arg(rb.height());
                }
            }
        }
    }
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(QLatin1Char('\n')).toStdString();
}

// A closed drop-down list fits its template rectangle and shows one line of text whole; open,
// it is as wide as its longest entry; closed and cut, it shows its whole text as a tooltip.
TEST(DialogLook, DropDownsFitTheirRowsAndShowLongEntriesWhole) {
    const QFontMetrics metrics(dialogFont());
    for (const NamedTemplate& t : kTemplates) {
        Dialog dialog(t.get());
        for (const ControlSpec& c : t.get().controls) {
            if (c.kind != ControlKind::ComboBox) continue;
            QWidget* combo = dialog.control(c.id);
            EXPECT_LE(combo->height(), dialogUnitsToPixels(c.h)) << t.name << " " << c.id;
            // One line of text plus 4 px. pixelSize() is -1 for a font set in points, so this
            // bound means something only while the dialog font is set in pixels.
            EXPECT_GE(combo->height(), dialogFont().pixelSize() + 4) << t.name << " " << c.id;
        }
    }
    // The list is 60 units wide: enough for the one-character entry below, too narrow for the
    // longest.
    const DialogTemplate tmpl{
        904, "框", 200, 100, {{10, ControlKind::ComboBox, nullptr, 5, 5, 60, 200}}};
    Dialog dialog(tmpl);
    dialog.show();
    const QString longest = QString::fromUtf8("一般市民中年女性【女】");
    dialog.addStrings(
        10, QStringList{QStringLiteral("短"), longest, QString::fromUtf8("リポンがついた小箱")});
    // Also proves that the ComboBox kind creates a DropDown. ASSERT is needed on the next line, as
    // the pointer is used from there on.
    auto* drop = dialog.controlAs<DropDown>(10);
    ASSERT_NE(drop, nullptr);
    dialog.setCurSel(10, 0);
    // The short entry fits, so there is nothing to explain and the tooltip stays empty.
    EXPECT_TRUE(drop->cutTextTip().isEmpty());
    dialog.setCurSel(10, 1);
    EXPECT_EQ(drop->cutTextTip(), longest);
    // Strictly wider than the text, which leaves room for what surrounds it in the list.
    EXPECT_GT(drop->popupWidth(), metrics.horizontalAdvance(longest));
    drop->showPopup();
    // popupWidth() is only a computed number; this checks that the list really opens at such a
    // width.
    EXPECT_GT(drop->view()->width(), metrics.horizontalAdvance(longest));
    // Closes the list again before the dialog goes out of scope.
    drop->hidePopup();
}
