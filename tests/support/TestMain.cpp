#include <gtest/gtest.h>

#include "core/platform/Process.h"

// The tests' own main: the standard streams set up as the command-line program sets them, so
// that test listings read the same everywhere (no line-end translation on Windows).
int main(int argc, char** argv) {
    orvane::core::platform::prepareConsole();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
