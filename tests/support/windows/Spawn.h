#pragma once

// clang-format off
#include <windows.h>  // before the other system headers, which need its types
// clang-format on

#include <string>
#include <vector>

namespace orvane::test {

// A child process with its standard streams on the given handles (inheritable ones); its
// command line is quoted so that the child's argv holds `argv` unchanged. `env` entries
// ("NAME=value") are added to the environment, replacing a variable of that name.
PROCESS_INFORMATION spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          HANDLE in, HANDLE out, HANDLE err);

// A pipe whose end `inheritable` (0 read, 1 write) a child may get.
void makePipe(HANDLE ends[2], int inheritable);

}  // namespace orvane::test
