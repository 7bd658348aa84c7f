#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/CodePage.h"

namespace orvane::core {

// Text files of the game data (Location.ini, CharList.txt, EnemyList.txt) are in code page 936
// (GBK); inside the program every string is UTF-8. The conversion itself is the system's.

// Splits GBK file content into UTF-8 lines. Lines end with LF or CRLF; the last line needs no
// line end, and a final line end does not start an empty line.
std::vector<std::string> splitGbkLines(std::string_view gbk);

// Creates `path` anew and writes `utf8` in GBK without a line end. Returns false, leaving any
// existing file untouched, when the text has no GBK form; false also when the file cannot be
// created or written.
bool writeGbkText(const std::string& path, std::string_view utf8);

}  // namespace orvane::core
