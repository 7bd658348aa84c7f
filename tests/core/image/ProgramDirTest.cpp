#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "image/ProgramDir.h"

using orvane::core::programDirectory;

TEST(ProgramDirectory, OptionBeatsEnvironmentBeatsExecutableDirectory) {
    ::unsetenv("ORVANE_HOME");
    const auto exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(programDirectory(), exeDir);

    ::setenv("ORVANE_HOME", "/srv/orvane/", 1);
    EXPECT_EQ(programDirectory(), "/srv/orvane");
    EXPECT_EQ(programDirectory("/home/modder/orvane"), "/home/modder/orvane");
    ::unsetenv("ORVANE_HOME");
}
