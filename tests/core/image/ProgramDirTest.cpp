#include <gtest/gtest.h>

#include <filesystem>

#include "image/ProgramDir.h"
#include "support/TestImage.h"

using orvane::core::programDirectory;
using orvane::test::setEnvironment;

TEST(ProgramDirectory, OptionBeatsEnvironmentBeatsExecutableDirectory) {
    setEnvironment("ORVANE_HOME", nullptr);
    EXPECT_TRUE(std::filesystem::equivalent(programDirectory(), ORVANE_TEST_BIN_DIR))
        << programDirectory();

    setEnvironment("ORVANE_HOME", "/srv/orvane/");
    EXPECT_EQ(programDirectory(), "/srv/orvane");
    EXPECT_EQ(programDirectory("/home/modder/orvane"), "/home/modder/orvane");
    setEnvironment("ORVANE_HOME", nullptr);
}
