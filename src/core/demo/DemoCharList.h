#pragma once

#include <string>
#include <vector>

namespace orvane::core {

// The demo CharList.txt: 1,567 invented unit names (line 0 stands for nobody), with the 35 ally
// names on the lines the demo image's characters name (their growth record numbers), so the
// name lists, the growth table and the personal weapon owners agree.
inline constexpr int kDemoCharListLines = 1567;
std::vector<std::string> demoCharNames();

// Writes `text` (UTF-8) in code page 936 as a new file at `path`; an existing file is kept and
// counts as success. `written` says whether a new file was made.
bool writeDemoTextFile(const std::string& path, const std::string& text, bool* written,
                       std::string* error);

// Writes CharList.txt (code page 936) into `dir` unless one is there. Returns false with
// `error` set when it cannot be written; `written` says whether a new file was made.
bool writeDemoCharList(const std::string& dir, bool* written, std::string* error);

}  // namespace orvane::core
