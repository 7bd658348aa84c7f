/*
 * Turns a file's bytes into UTF-8 text, or into an error that names the first bad line, and holds
 * the UTF-8 steps this needs. sheetText goes by the byte-order mark: UTF-16 is rebuilt by
 * fromUtf16 through appendUtf8, while other bytes stay a view of the caller's and are checked by
 * firstNonUtf8, which decodes with utf8At. For those, lines are counted by a second scan once the
 * check has failed, so a well-formed file does not pay for it.
 */
#include "core/tables/SheetText.h"

#include <cstdint>
#include <cstring>

namespace orvane::core::tables {

namespace {

int lineAt(std::string_view text, std::size_t at) {
    int line = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

}  // namespace

// `at` must be inside `text`. The first byte's high bits give the number of continuation bytes,
// each of which adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 is U+00E9. An ASCII byte
// gets length 0 here, as utf8At has dealt with it before.
Utf8Char utf8AtRest(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t more = 0;
    char32_t code = 0;
    if ((c & 0xE0) == 0xC0)
        more = 1, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        more = 2, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        more = 3, code = c & 0x07;
    else
        return {};
    // Checked before the loop, which would otherwise read past the end of a sequence cut short.
    if (text.size() - at <= more) return {};
    for (std::size_t k = 1; k <= more; ++k) {
        const auto d = static_cast<unsigned char>(text[at + k]);
        if ((d & 0xC0) != 0x80) return {};
        code = code << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are no UTF-8.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by the continuation count: C0 80 decodes to 0, below the 0x80 that two
    // bytes must reach, and is refused.
    if (code < kLeast[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
    return {code, more + 1};
}

std::size_t firstNonUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Most of a dump is ASCII: eight bytes at a time while none has its high bit set.
        std::uint64_t eight = 0;
        // The mask is the same in every byte, so the machine's byte order does not matter, and
        // memcpy allows a read from any alignment. A block with a high bit set, or a tail under
        // eight bytes, advances by one character before the next try.
        if (text.size() - i >= sizeof eight) {
            std::memcpy(&eight, text.data() + i, sizeof eight);
            if ((eight & 0x8080808080808080u) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const std::size_t length = utf8At(text, i).length;
        if (length == 0) return i;
        i += length;
    }
    return text.size();
}

std::string notUtf8Text(int line, int more) {
    // Said once for the whole file: a file in another encoding has such bytes on most lines.
    const std::string others = more == 0   ? ""
                               : more == 1 ? ", nor is 1 more line"
                                           : ", nor are " + std::to_string(more) + " more lines";
    return "line " + std::to_string(line) + " is not UTF-8 text" + others +
           " (a file saved as GBK, Shift-JIS or Windows-1252?): save it as UTF-8 or UTF-16";
}

// Each pass drops the text through the end of the bad line, so a line with many bad bytes counts
// once.
int nonUtf8Lines(std::string_view text) {
    int count = 0;
    while (!text.empty()) {
        const std::size_t bad = firstNonUtf8(text);
        if (bad == text.size()) break;
        ++count;
        const std::size_t end = text.find('\n', bad);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return count;
}

namespace {

// Takes the bytes after the byte-order mark.
std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian, std::string& error) {
    std::string out;
    // A two-byte unit becomes at most three bytes of UTF-8, and a four-byte pair becomes four, so
    // this is enough for the longest result.
    out.reserve(bytes.size() * 3 / 2);
    int line = 1;
    auto unit = [&](std::size_t at) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[at]),
                   b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // An odd length is refused first, since `unit` reads two bytes at a time and would run past
    // the end.
    if (bytes.size() % 2 != 0) {
        error = "the file is UTF-16 but ends in the middle of a character";
        return std::nullopt;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        std::uint32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDBFF && at + 2 < bytes.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200, which is U+1F600. The extra step over the low half keeps it from being
                // read as a unit of its own.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        // A joined pair is 0x10000 or more by now, so only a half without its partner is caught
        // here.
        if (code >= 0xD800 && code <= 0xDFFF) {
            error = "line " + std::to_string(line) + " is not UTF-16 text";
            return std::nullopt;
        }
        line += code == '\n';
        appendUtf8(out, code);
    }
    return out;
}

}  // namespace

// Leading bits go in the first byte and six in each one after: U+20AC becomes E2 82 AC. The code
// is not checked, so callers must rule out surrogates and values past 0x10FFFF, as fromUtf16 does.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// For UTF-8 the result is a view into `bytes`, which must outlive it; converted text is owned by
// the result.
std::optional<SheetText> sheetText(std::string_view bytes, std::string& error) {
    SheetText result;
    if (bytes.size() >= 2 &&
        (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        auto converted = fromUtf16(bytes.substr(2), bytes[0] == '\xFE', error);
        if (!converted) return std::nullopt;
        result.converted = std::move(*converted);
        result.isConverted = true;
        return result;
    }
    result.original = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
    const std::size_t bad = firstNonUtf8(result.original);
    if (bad != result.original.size()) {
        // The count includes the line already named, hence one less for the others.
        error = notUtf8Text(lineAt(result.original, bad), nonUtf8Lines(result.original) - 1);
        return std::nullopt;
    }
    return result;
}

int lineOf(std::string_view text, std::size_t at) { return lineAt(text, at); }

std::string echoed(std::string_view text) {
    constexpr std::size_t kShown = 64;  // bytes: a name, a number, a key, with room to spare
    if (text.size() <= kShown) return std::string(text);
    // Steps back while the first byte left out is a continuation byte: a three-byte character at
    // bytes 63 to 65 moves the cut from 64 to 63 and is dropped whole.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…";
}

}  // namespace orvane::core::tables
