// Any bytes as a patch stream: the decompressor must end without reading or writing outside its
// buffers, and whatever it expands must come back unchanged through the compressor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/patch/Lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::core::lzw;
    // Bounded: a few bytes of codes can stand for megabytes, which would only slow the search.
    constexpr std::size_t kCap = 1 << 12;
    Decompressor whole({data, size});
    std::vector<std::uint8_t> bytes(kCap);
    bytes.resize(whole.read(bytes));
    // A real stream yields at most 4096 bytes for each 9 bits.
    if (bytes.size() > size * 8 / 9 * kMaxCodes + kMaxCodes) std::abort();

    const auto again = decompress(compress(bytes));
    if (!again.endCode || again.repairs != 0 || again.bytes != bytes) std::abort();

    // Byte by byte it must give the same bytes as in one go.
    Decompressor d({data, size});
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (d.next() != bytes[i]) std::abort();
    }
    if (bytes.size() < kCap && d.next() != kEndCode) std::abort();
    return 0;
}
