// Code sequences rather than bytes: the input says which codes to send (plain bytes, strings
// the table holds, the next code to be made, clear and end codes, and any 12-bit value), and the
// stream is packed at the widths the decompressor reads. So the fuzzer reaches wide codes, full
// tables and long strings, which random bytes rarely get to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/patch/Lzw.h"

namespace {

using namespace orvane::core::lzw;

std::vector<std::uint16_t> codesFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint16_t> codes;
    int table = kFirstCode;  // the next code the decompressor makes
    bool first = true;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t kind = data[i], arg = data[i + 1];
        std::uint16_t code;
        if (kind < 80) {
            code = arg;
        } else if (kind < 200) {  // a string the table holds, or the one it makes next
            code = static_cast<std::uint16_t>(
                first ? arg : kFirstCode + (kind << 8 | arg) % (table - kFirstCode + 1));
        } else if (kind < 216) {
            code = kClearCode;
        } else if (kind < 220) {
            code = kEndCode;
        } else if (kind < 236) {  // run: the next code again and again, growing one string
            for (int n = 0; n <= arg && !first; ++n) {
                codes.push_back(static_cast<std::uint16_t>(table));
                if (table < kMaxCodes) ++table;
            }
            continue;
        } else {
            code = static_cast<std::uint16_t>((kind << 8 | arg) & 0xFFF);
        }
        codes.push_back(code);
        if (code == kClearCode) {
            table = kFirstCode;
            first = true;
        } else if (first) {
            first = false;
        } else if (table < kMaxCodes) {
            ++table;
        }
    }
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint16_t> codes = codesFrom(data, size);
    const std::vector<std::uint8_t> stream = packCodes(codes);

    // In one go, bounded: a few codes can stand for megabytes.
    Decompressor whole(stream);
    std::vector<std::uint8_t> out(1 << 12);
    const std::size_t n = whole.read(out);
    out.resize(n);

    // The same bytes when the stream comes in small pieces and leaves in odd ones.
    std::size_t at = 0;
    Decompressor pulled([&](std::uint8_t* into, std::size_t room) -> std::size_t {
        const std::size_t k = std::min({room, stream.size() - at, std::size_t{1} + at % 61});
        std::memcpy(into, stream.data() + at, k);
        at += k;
        return k;
    });
    std::vector<std::uint8_t> again;
    std::uint8_t piece[97];
    for (std::size_t k; again.size() < out.size() && (k = pulled.read(piece)) > 0;)
        again.insert(again.end(), piece, piece + k);
    again.resize(std::min(again.size(), out.size()));
    if (again != out) std::abort();

    // Whatever came out goes through the compressor and back unchanged.
    const Expansion round = decompress(compress(out));
    if (!round.endCode || round.repairs != 0 || round.bytes != out) std::abort();
    return 0;
}
