// The Tab key goes through every page and dialog in the order of its template, as the dialogs
// of the platform the templates come from do.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

#include "gui/app/OrvaneDlg.h"
#include "gui/character/Bag.h"
#include "gui/character/Character.h"
#include "gui/character/Face.h"
#include "gui/class/Class.h"
#include "gui/enemy/Enemy.h"
#include "gui/enemy/Map.h"
#include "gui/item/Item.h"
#include "gui/item/ItemUser.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;

namespace {

// Decides which control kinds count as Tab stops. Both order functions below use it, so a kind
// missing here drops out of both lists and its place in the chain goes unchecked.
bool takesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
        case ControlKind::ComboBox:
        case ControlKind::ListBox:
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            return true;
        default:
            return false;
    }
}

// The ids of `dialog`'s template controls in the order the focus chain takes them.
std::vector<int> focusOrder(const Dialog& dialog, const DialogTemplate& tmpl) {
    std::vector<int> ids;
    QHash<const QWidget*, int> byWidget;
    const QWidget* first = nullptr;
    for (const ControlSpec& c : tmpl.controls) {
        // A control without an id cannot be fetched from the dialog, so it is left out here and in
        // templateOrder alike.
        if (c.id == kNoId || !takesFocus(c.kind)) continue;
        byWidget.insert(dialog.control(c.id), c.id);
        // The focus chain is a ring with no start of its own; beginning at the template's first
        // stop lines the two orders up. The template must have at least one such control.
        if (!first) first = dialog.control(c.id);
    }
    const QWidget* w = first;
    // Widgets in the chain that are not template controls, such as the inner parts of a combo box,
    // are passed over. The walk ends back at the first control; the size limit ends it as well if
    // the chain never returns there, at 4 ids for 3 controls.
    do {
        if (byWidget.contains(w)) ids.push_back(byWidget.value(w));
        w = w->nextInFocusChain();
    } while (w && w != first && ids.size() < static_cast<std::size_t>(byWidget.size()) + 1);
    return ids;
}

// Applies the same filter as focusOrder, so the two lists can differ only in order. A template A,
// B, C whose chain runs A, C, B gives {A, C, B} there and {A, B, C} here.
std::vector<int> templateOrder(const DialogTemplate& tmpl) {
    std::vector<int> ids;
    for (const ControlSpec& c : tmpl.controls) {
        if (c.id != kNoId && takesFocus(c.kind)) ids.push_back(c.id);
    }
    return ids;
}

}  // namespace

TEST(TabOrder, EveryPageAndDialogFollowsItsTemplate) {
    ScriptedUi scripted;
    TempDir home;
    TestImage image;
    orvane::core::ImageContext context;
    context.setProgramDir(home.path());
    context.setImagePath(image.path());
    COrvaneDlg window(context);
    CBag bag(context);
    CItemUser users(context);
    CFace face(context);
    CMap map(home.path(), &window);
    // The first five are the main window and the pages it holds, the rest are separate dialogs.
    // Each is paired with the template its order is compared against.
    const std::vector<std::pair<const Dialog*, const DialogTemplate*>> dialogs = {
        {&window, &mainWindowTemplate()},       {window.characterPage(), &characterTemplate()},
        {window.classPage(), &classTemplate()}, {window.itemPage(), &itemTemplate()},
        {window.enemyPage(), &enemyTemplate()}, {&bag, &bagTemplate()},
        {&users, &itemUserTemplate()},          {&face, &faceTemplate()},
    };
    for (const auto& [dialog, tmpl] : dialogs) {
        // Names the template in a failure, since the compared lists hold nothing but control ids.
        SCOPED_TRACE(tmpl->id);
        EXPECT_EQ(focusOrder(*dialog, *tmpl), templateOrder(*tmpl));
    }
    // On the ally page the personal stats follow level and experience, before the skills.
    const std::vector<int> ally = templateOrder(characterTemplate());
    // Gives the position of an id in the ally page's order, or the length of the list if the id is
    // not in it.
    const auto at = [&](int id) { return std::find(ally.begin(), ally.end(), id) - ally.begin(); };
    // Personal HP has to come directly after experience, hence the + 1; the checks below ask only
    // for before and after.
    EXPECT_EQ(at(charid::kPersonalHp), at(charid::kExperience) + 1);
    EXPECT_LT(at(charid::kMagic), at(charid::kSkillList));
    EXPECT_LT(at(charid::kSkillList), at(charid::kSlotItems[0]));
}
