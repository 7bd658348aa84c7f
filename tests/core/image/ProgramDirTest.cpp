/*
 * Checks which directory the program keeps its files in. The first test goes through the real
 * process environment, the second hands chooseHome plain values, and the third, not built on
 * Windows, covers the user's data directory. Environment variables are shared by the whole
 * process, so each step sets or clears what it depends on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/image/ProgramDir.h"
#include "support/TestImage.h"

using orvane::core::programDirectory;
using orvane::test::setEnvironment;

TEST(ProgramDirectory, OptionBeatsEnvironmentBeatsExecutableDirectory) {
    setEnvironment("ORVANE_HOME", nullptr);
    // Compares the directories themselves, since one directory can be spelled in several ways.
    EXPECT_TRUE(std::filesystem::equivalent(programDirectory(), ORVANE_TEST_BIN_DIR))
        << programDirectory();

    setEnvironment("ORVANE_HOME", "/srv/orvane/");
    EXPECT_EQ(programDirectory(), "/srv/orvane");
    // ORVANE_HOME is still set here, which is what shows that the option wins.
    EXPECT_EQ(programDirectory("/home/modder/orvane"), "/home/modder/orvane");
    setEnvironment("ORVANE_HOME", nullptr);
}

TEST(ProgramDirectory, InstalledOrUnwritableProgramsKeepTheirFilesInTheUsersDirectory) {
    using orvane::core::chooseHome;
    using orvane::core::HomeFacts;
    using orvane::core::HomeKind;
    struct Case {
        const char* what;
        // Filled by position: the option, ORVANE_HOME, the executable's directory, whether it is
        // installed, whether it is writable, and the user's directory, which may be empty as a
        // last resort case.
        HomeFacts facts;
        std::string dir;
        HomeKind kind;
    };
    const std::string user = "/home/modder/.local/share/orvane";
    const Case cases[] = {
        {"a build tree",
         {"", "", "/src/build/bin", false, true, user},
         "/src/build/bin",
         HomeKind::Program},
        {"installed", {"", "", "/usr/bin", true, true, user}, user, HomeKind::UserData},
        {"unpacked where it cannot write",
         {"", "", "/opt/orvane", false, false, user},
         user,
         HomeKind::UserData},
        {"installed, --home wins",
         {"/tmp/h/", "", "/usr/bin", true, false, user},
         "/tmp/h",
         HomeKind::Option},
        {"installed, ORVANE_HOME wins",
         {"", "/srv/o", "/usr/bin", true, false, user},
         "/srv/o",
         HomeKind::Environment},
        {"no user directory known",
         {"", "", "/usr/bin", true, false, ""},
         "/usr/bin",
         HomeKind::Program},
    };
    for (const Case& c : cases) {
        const auto home = chooseHome(c.facts);
        EXPECT_EQ(home.dir, c.dir) << c.what;
        EXPECT_EQ(home.kind, c.kind) << c.what;
    }
}

#ifndef _WIN32
TEST(ProgramDirectory, TheUsersDirectoryFollowsTheBaseDirectoryRules) {
    setEnvironment("XDG_DATA_HOME", "/data/me/");
    setEnvironment("HOME", "/home/me");
    EXPECT_EQ(orvane::core::userDataDirectory(), "/data/me/orvane");
    // A relative value counts as unset, so the result falls back to .local/share under HOME.
    setEnvironment("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(orvane::core::userDataDirectory(), "/home/me/.local/share/orvane");
    setEnvironment("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(orvane::core::userDataDirectory(), "/home/me/.local/share/orvane");
}
#endif
