#pragma once

#include <cstddef>
#include <cstdint>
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

// The one UTF-8 decoder: the code point of the sequence that begins at byte `at` of `text`, and
// its length; a length of 0 where no well-formed sequence begins there (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a code point past Unicode).
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};
// Sequences of two and four bytes, and those cut short or ill-formed.
Utf8Char utf8AtRest(std::string_view text, std::size_t at);
inline Utf8Char utf8At(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return {c, 1};
    // Three bytes, as every kana and ideograph of a name is, here (inlined where names are
    // checked); the rest out of line.
    if ((c & 0xF0) == 0xE0 && text.size() - at > 2) {
        const auto d = static_cast<unsigned char>(text[at + 1]),
                   e = static_cast<unsigned char>(text[at + 2]);
        const char32_t code = (c & 0x0Fu) << 12 | (d & 0x3Fu) << 6 | (e & 0x3Fu);
        if ((d & 0xC0) != 0x80 || (e & 0xC0) != 0x80 || code < 0x800 ||
            (code >= 0xD800 && code <= 0xDFFF))
            return {};
        return {code, 3};
    }
    return utf8AtRest(text, at);
}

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
