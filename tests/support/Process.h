#pragma once

#include <string>
#include <vector>

namespace orvane::test {

struct ProcessResult {
    int status = -1;  // exit status, or −1 when it did not exit normally
    std::string out;
    std::string err;
    long maxRssKb = 0;  // the most memory it held at once
};

// Runs a program to its end, capturing what it prints; `env` entries ("NAME=value") are added
// to the environment. Its standard input is the file `input` where one is named, else empty.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {}, const std::string& input = {});

}  // namespace orvane::test
