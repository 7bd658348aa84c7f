/*
 * Runs offerDemoLists over a table of starting states and checks the question asked, the return
 * value and the files left behind. Each case builds its own user and shared directories, queues an
 * answer in a ScriptedUi, makes the call and then reads both lists back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
