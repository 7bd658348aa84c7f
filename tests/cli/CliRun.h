#pragma once

#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TestImage.h"

namespace orvane::test {

// orvane-cli with `args`, run with a program directory of its own, so that no journal or
// patch lands beside the program.
// Its standard input is the file `input` where one is named.
inline ProcessResult cli(const std::vector<std::string>& args, const std::string& input = {});

// The program directory cli() runs the program with (where the journals are).
inline std::string cliHome() {
    static const TempDir home;
    return home.path();
}

inline ProcessResult cli(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{ORVANE_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, {"ORVANE_HOME=" + cliHome()}, input);
}

}  // namespace orvane::test
