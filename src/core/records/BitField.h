#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::core {

// A field of a packed record: `width` bits from bit `start`, where bit b of the record is bit
// b mod 8 of byte b div 8 (little-endian words read the same way). Signed fields are two's
// complement in their width. Every record codec reads and writes its fields through this.
struct BitField {
    int start;
    int width;
    bool isSigned = false;

    constexpr int end() const { return start + width; }  // one past the last bit
    // Bit `i` of the field alone: one flag of a field of flags.
    constexpr BitField bit(int i) const { return BitField{start + i, 1}; }

    // The field's value; a signed field is sign-extended. Read a byte at a time: every record of
    // a table is decoded field by field.
    constexpr std::int64_t read(std::span<const std::uint8_t> record) const {
        if (width <= 0) return 0;
        const auto first = static_cast<std::size_t>(start >> 3);
        const int shift = start & 7;
        const int bytes = (shift + width + 7) >> 3;  // the bytes the field touches, up to 9
        std::uint64_t raw = 0;
        for (int b = 0; b < bytes && b < 8; ++b)
            raw |= std::uint64_t{record[first + static_cast<std::size_t>(b)]} << (8 * b);
        raw >>= shift;
        if (bytes > 8) raw |= std::uint64_t{record[first + 8]} << (64 - shift);
        if (width < 64) raw &= (std::uint64_t{1} << width) - 1;
        if (isSigned && width < 64 && (raw >> (width - 1)) & 1) raw |= ~std::uint64_t{0} << width;
        return static_cast<std::int64_t>(raw);
    }

    // Stores the low `width` bits of `value`; the record's other bits stay as they are.
    constexpr void write(std::span<std::uint8_t> record, std::int64_t value) const {
        const auto raw = static_cast<std::uint64_t>(value);
        for (int i = 0; i < width; ++i) {
            const int bit = start + i;
            auto& byte = record[static_cast<std::size_t>(bit >> 3)];
            const auto mask = static_cast<std::uint8_t>(1u << (bit & 7));
            byte = ((raw >> i) & 1) ? static_cast<std::uint8_t>(byte | mask)
                                    : static_cast<std::uint8_t>(byte & ~mask);
        }
    }

    // The range a value must lie in to be stored unchanged.
    constexpr std::int64_t min() const { return isSigned ? -(std::int64_t{1} << (width - 1)) : 0; }
    constexpr std::int64_t max() const {
        return isSigned ? (std::int64_t{1} << (width - 1)) - 1 : (std::int64_t{1} << width) - 1;
    }
};

// A field at bits `bit`… of the little-endian 32-bit word at byte `byte`.
constexpr BitField wordField(int byte, int bit, int width, bool isSigned = false) {
    return BitField{byte * 8 + bit, width, isSigned};
}

// Whether every field lies inside a record of `bytes` bytes.
template <class Fields>
constexpr bool fieldsFit(const Fields& fields, int bytes) {
    for (const BitField& f : fields) {
        if (f.start < 0 || f.width <= 0 || f.width > 64 || f.end() > bytes * 8) return false;
    }
    return true;
}

}  // namespace orvane::core
