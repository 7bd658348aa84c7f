#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/tables/SheetText.h"

// The fast path of reading TSV and CSV: a line without quotes split at its delimiters eight
// bytes at a time, which is all libcsv would do with it.
namespace orvane::core::tables {

namespace linesplit {

// The high bit of each byte of `word` that is 0, and no other bit.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kQuotes = kEveryByte * '"';
constexpr std::uint64_t kReturns = kEveryByte * '\r';
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

}  // namespace linesplit

// How a line was split: whole (Done); stopped where a cell's taker said no (Stopped) or where
// the line is not UTF-8 (NotUtf8); or up to a quote or a carriage return (Quoted).
enum class Split { Done, Stopped, NotUtf8, Quoted };
struct LineSplit {
    Split how = Split::Done;
    // Quoted: where in the line the cell that holds the quote begins, so that libcsv reads the
    // line from that cell; 0 for a carriage return (a row's end for libcsv: it reads all of it).
    std::size_t quotedAt = 0;
};

// Hands each cell of `line` to `cell` (which returns false to stop), then checks the line is
// UTF-8; the cells before a quote or a carriage return are handed on, and no more.
template <class Cell>
LineSplit splitLine(std::string_view line, char delimiter, Cell&& cell) {
    using namespace linesplit;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* from = begin;
    const auto cellEndsAt = [&](const char* p) {
        if (!cell(std::string_view(from, static_cast<std::size_t>(p - from)))) return false;
        from = p + 1;
        return true;
    };
    // A quote or a carriage return at `p`, in the cell that begins at `from`.
    const auto quotedAt = [&](const char* p) {
        return LineSplit{Split::Quoted, *p == '"' ? static_cast<std::size_t>(from - begin) : 0};
    };
    // Eight bytes at a time: where the delimiters are, whether a quote or a carriage return is
    // among them, and where the bytes that are not ASCII begin and end: only those (a dump's
    // names) need to be checked as UTF-8.
    const std::uint64_t delimiters = kEveryByte * static_cast<unsigned char>(delimiter);
    const char* firstHigh = end;
    const char* afterHigh = begin;
    const char* p = begin;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        if (const std::uint64_t special = zeroBytes(word ^ kQuotes) | zeroBytes(word ^ kReturns);
            special != 0) {
            // The cells that end before it.
            const int first = std::countr_zero(special) / 8;
            const std::uint64_t before = (std::uint64_t{1} << (first * 8)) - 1;
            for (std::uint64_t at = zeroBytes(word ^ delimiters) & before; at != 0; at &= at - 1) {
                if (!cellEndsAt(p + std::countr_zero(at) / 8)) return {Split::Stopped};
            }
            return quotedAt(p + first);
        }
        if ((word & kHighBits) != 0) {
            firstHigh = std::min(firstHigh, p);
            afterHigh = p + 8;
        }
        for (std::uint64_t at = zeroBytes(word ^ delimiters); at != 0; at &= at - 1) {
            if (!cellEndsAt(p + std::countr_zero(at) / 8)) return {Split::Stopped};
        }
    }
    for (; p != end; ++p) {
        if (*p == delimiter) {
            if (!cellEndsAt(p)) return {Split::Stopped};
        } else if (*p == '"' || *p == '\r') {
            return quotedAt(p);
        } else if ((static_cast<unsigned char>(*p) & 0x80) != 0) {
            firstHigh = std::min(firstHigh, p);
            afterHigh = end;
        }
    }
    if (!cellEndsAt(end)) return {Split::Stopped};
    // A sequence cut short by the end of that stretch is cut short in the line too: what
    // follows it there is ASCII.
    if (firstHigh < afterHigh) {
        const std::string_view high(firstHigh, static_cast<std::size_t>(afterHigh - firstHigh));
        if (firstNonUtf8(high) != high.size()) return {Split::NotUtf8};
    }
    return {Split::Done};
}

}  // namespace orvane::core::tables
