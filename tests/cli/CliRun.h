#pragma once

#include <regex>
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

// A TSV or JSON dump as the program wrote it, without its token column: a dump as one made
// without the program (or by an older one) reads, which applies its values as written.
inline std::string withoutTokens(const std::string& dump) {
    static const std::regex json(",\n\t\t\t\"token\": \"t[0-9a-f]{8}\"");
    static const std::regex tsv("\t(token|t[0-9a-f]{8})\n");
    return std::regex_replace(std::regex_replace(dump, json, ""), tsv, "\n");
}

}  // namespace orvane::test
