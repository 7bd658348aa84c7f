// Under a real window manager, a frameless dialog is where the program believes it is, so that
// its drop-down lists open under their boxes and not at the edge of the screen. Runs where the
// test command starts an X server with a window manager (ORVANE_WINDOW_MANAGER set).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>

#include "core/character/CharacterTable.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoImage.h"
#include "gui/character/Bag.h"
#include "gui/item/ItemUser.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;
namespace core = orvane::core;

namespace {

// Where the X server has the window's client area, as `xwininfo` reads it from the server.
std::optional<QPoint> serverPosition(const QWidget& w) {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w.winId())});
    if (!xwininfo.waitForFinished(5000)) return std::nullopt;
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const auto x =
        QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(out);
    const auto y =
        QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(out);
    if (!x.hasMatch() || !y.hasMatch()) return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

}  // namespace

TEST(DialogPlacement, DropDownsOfFramelessDialogsOpenUnderTheirBoxes) {
    if (qEnvironmentVariableIsEmpty("ORVANE_WINDOW_MANAGER")) GTEST_SKIP() << "no window manager";
    ScriptedUi scripted;
    TempDir home;
    const std::string demo = home.file("demo.iso");
    ASSERT_TRUE(core::createDemoImage(demo, nullptr));
    ASSERT_TRUE(core::writeDemoCharList(home.path(), nullptr, nullptr));
    core::ImageContext context;
    context.setImagePath(demo);
    context.setProgramDir(home.path());
    context.checkSize();
    QWidget owner;
    owner.resize(900, 600);
    owner.move(120, 90);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    const std::vector<std::pair<const char*, std::function<std::unique_ptr<Dialog>()>>> dialogs = {
        {"inventory",
         [&] {
             const auto& row = core::chartable::kRows[6];
             inventoryRequest() = {row.recordOffset + core::chartable::kInventoryAt,
                                   row.inventoryKind};
             auto bag = std::make_unique<CBag>(context, &owner);
             bag->load();
             return std::unique_ptr<Dialog>(std::move(bag));
         }},
        {"personal weapons",
         [&] { return std::unique_ptr<Dialog>(std::make_unique<CItemUser>(context, &owner)); }},
    };
    for (const auto& [name, make] : dialogs) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(round));
            const auto dialog = make();
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            QTest::qWait(50);  // the window manager's own placement, if it makes one
            const auto actual = serverPosition(*dialog);
            ASSERT_TRUE(actual.has_value());
            EXPECT_EQ(dialog->mapToGlobal(QPoint(0, 0)), *actual);
            auto* combo = dialog->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            combo->showPopup();
            // The list opens at the box as the server shows it: beside its left edge, over or
            // under it (the style lays the chosen entry over the box).
            const QRect list = combo->view()->window()->geometry();
            const QPoint box = *actual + combo->geometry().topLeft();
            EXPECT_LE(std::abs(list.left() - box.x()), 2) << list.left() << " " << box.x();
            EXPECT_LE(list.top(), box.y() + combo->height() + 2);
            EXPECT_GE(list.bottom(), box.y());
            combo->hidePopup();
            if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR");
                !dir.isEmpty() && round == 0) {
                combo->showPopup();
                QTest::qWait(50);
                QScreen* screen = dialog->screen();
                screen->grabWindow(0).save(QString::fromLocal8Bit(dir) + "/" +
                                           QString::fromUtf8(name) + "-open.png");
                combo->hidePopup();
            }
            dialog->reject();
        }
    }
}
