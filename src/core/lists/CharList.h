#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::core {

// CharList.txt of the program directory: the game's unit names, one per line, code page 936.
// The ally and enemy pages read its first 1,566 lines (line n names name index n); the personal
// weapon dialog its first 1,567 (line k names owner k).
inline constexpr int kCharListNames = 1566;
inline constexpr int kCharListOwners = 1567;

// The first `lines` lines as UTF-8, missing lines at the end of a shorter file empty; nothing
// when there is no such file. Only what is needed is read (see LineReader): a line longer than
// any name is cut at 4,096 bytes, and nothing after the last wanted line is touched.
std::optional<std::vector<std::string>> readCharList(const std::string& programDir, int lines);

}  // namespace orvane::core
