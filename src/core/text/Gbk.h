#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::core {

// Text files of the game data (Location.ini, CharList.txt, EnemyList.txt) are in code page 936
// (GBK); inside the program every string is UTF-8.

// GBK bytes to UTF-8. A byte sequence that is not valid GBK becomes U+FFFD; never fails.
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK bytes, or nothing when a character has no GBK code (or the input is not UTF-8).
std::optional<std::string> utf8ToGbk(std::string_view utf8);

// Splits GBK file content into UTF-8 lines. Lines end with LF or CRLF; the last line needs no
// line end, and a final line end does not start an empty line.
std::vector<std::string> splitGbkLines(std::string_view gbk);

// Whole file as bytes, or nothing when it cannot be opened.
std::optional<std::string> readFileBytes(const std::string& path);

// Creates `path` anew and writes `utf8` in GBK without a line end. Returns false, leaving any
// existing file untouched, when the text has no GBK form; false also when the file cannot be
// created or written.
bool writeGbkText(const std::string& path, std::string_view utf8);

}  // namespace orvane::core
