#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "gui/app/FirstStart.h"
#include "support/ScriptedUi.h"

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps an absent file apart from an empty one, which would read as no bytes.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

}  // namespace

// An installed editor's first start: the demo lists are offered only to a user directory that
// has neither list, copied on "是", and never over a list the user put there.
TEST(FirstStart, OffersTheDemoListsOnlyToANewUserDirectory) {
    struct Case {
        const char* what;
        bool userHasCharList;
        bool shipped;
        bool answer;
        bool asked;
        bool copied;
    };
    const Case cases[] = {
        {"new directory, yes", false, true, true, true, true},
        {"new directory, no", false, true, false, true, false},
        {"the user's own list is there", true, true, true, false, false},
        {"no demo lists shipped", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir home, shared;
        if (c.userHasCharList) write(home.filePath("CharList.txt"), "the game's own");
        if (c.shipped) {
            write(shared.filePath("CharList.txt"), "demo chars");
            write(shared.filePath("EnemyList.txt"), "demo enemies");
        }
        orvane::test::ScriptedUi ui;
        // Queued even where no question is expected; the message count below then tells whether
        // the call asked.
        ui.yesNoAnswers = {c.answer};
        EXPECT_EQ(orvane::gui::offerDemoLists(nullptr, home.path(), shared.path()), c.copied)
            << c.what;
        ASSERT_EQ(ui.messages.size(), c.asked ? 1 : 0) << c.what;
        if (c.asked) {
            EXPECT_TRUE(ui.messages[0].contains(QDir::toNativeSeparators(home.path()))) << c.what;
            EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("游戏自己的名单请放在这个目录中")))
                << c.what;
        }
        EXPECT_EQ(read(home.filePath("CharList.txt")), c.copied ? QByteArray("demo chars")
                                                       : c.userHasCharList
                                                           ? QByteArray("the game's own")
                                                           : QByteArray("(missing)"))
            << c.what;
        // In the third case both demo lists are shipped and the user has just CharList.txt, yet
        // EnemyList.txt must stay missing: one list of the user's own stops both copies.
        EXPECT_EQ(read(home.filePath("EnemyList.txt")),
                  c.copied ? QByteArray("demo enemies") : QByteArray("(missing)"))
            << c.what;
    }
}

// An installed editor's first start with no image to open: the demo image and lists are offered,
// made as `orvane-cli demo` makes them on "是" (an image already there is kept), and the image
// is returned to be opened; "否", a directory the user has begun, or a failure open nothing.
TEST(FirstStart, OffersTheDemoImageWhenNoImageIsKnown) {
    struct Case {
        const char* what;
        bool userHasList;
        bool imageThere;
        bool answer;
        bool asked;
        bool opened;
    };
    const Case cases[] = {
        {"new directory, yes", false, false, true, true, true},
        {"new directory, no", false, false, false, true, false},
        {"the user's own list is there", true, false, true, false, false},
        {"an image made before is kept", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        const QString image = home.filePath("OrvaneDemo.iso");
        if (c.userHasList) write(home.filePath("EnemyList.txt"), "the game's own");
        if (c.imageThere) write(image, "made before");
        orvane::test::ScriptedUi ui;
        ui.yesNoAnswers = {c.answer};
        const auto opened = orvane::gui::offerDemoImage(nullptr, home.path());
        ASSERT_EQ(ui.messages.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(ui.messages[0].contains(QDir::toNativeSeparators(home.path())));
            EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("orvane-cli demo")));
        }
        EXPECT_EQ(opened.has_value(), c.opened);
        if (!c.opened) {
            EXPECT_EQ(QFile::exists(image), c.imageThere);
            EXPECT_EQ(QFile::exists(home.filePath("CharList.txt")), false);
            continue;
        }
        EXPECT_EQ(*opened, image);
        if (c.imageThere) {
            EXPECT_EQ(read(image), QByteArray("made before"));
        } else {
            EXPECT_EQ(QFileInfo(image).size(), 1'079'601'152);  // the smaller accepted size
        }
        EXPECT_TRUE(read(home.filePath("CharList.txt")).size() > 100);
        EXPECT_TRUE(read(home.filePath("EnemyList.txt")).size() > 100);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 3);  // nothing else left
    }
    // A directory that cannot be written: said, and nothing to open.
    QTemporaryDir parent;
    write(parent.filePath("file"), "x");
    orvane::test::ScriptedUi ui;
    ui.yesNoAnswers = {true};
    EXPECT_FALSE(orvane::gui::offerDemoImage(nullptr, parent.filePath("file/home")).has_value());
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[1].startsWith(QStringLiteral("示例镜像未能制作：")))
        << ui.messages[1].toStdString();
}
