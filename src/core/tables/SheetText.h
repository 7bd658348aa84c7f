#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::core::tables {

// The text of a table file as UTF-8: the file's own bytes where they are UTF-8 (a byte-order
// mark left out), or their conversion where they were UTF-16.
struct SheetText {
    std::string_view original;
    std::string converted;
    bool isConverted = false;
    std::string_view text() const { return isConverted ? std::string_view(converted) : original; }
};

// UTF-8 with or without a byte-order mark, or UTF-16 (either order) with one; nothing, with the
// line named in `error`, for text in any other encoding (a file saved as GBK or Shift-JIS).
std::optional<SheetText> sheetText(std::string_view bytes, std::string& error);

// Where `text` stops being UTF-8: its length when it never does.
std::size_t firstNonUtf8(std::string_view text);
// What is said of a file whose line `line` is not UTF-8, the first of `more` + 1 such lines.
std::string notUtf8Text(int line, int more = 0);
// How many lines of `text` hold bytes that are not UTF-8.
int nonUtf8Lines(std::string_view text);

// Appends code point `code` to `out` as UTF-8.
void appendUtf8(std::string& out, std::uint32_t code);

// The line (from 1) that byte `at` of `text` stands on.
int lineOf(std::string_view text, std::size_t at);

// A cell, key or name from a file as a message shows it: whole when short, else its first
// characters (never a part of one) and "…", so that a file's megabytes are never echoed.
std::string echoed(std::string_view text);

}  // namespace orvane::core::tables
