// Any bytes as a patch stream: the decompressor must end without reading or writing outside its
// buffers, and whatever it expands must come back unchanged through the compressor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "patch/Lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::core::lzw;
    const Expansion e = decompress({data, size});
    // A real stream yields at most 4096 bytes for each 9 bits.
    if (e.bytes.size() > size * 8 / 9 * kMaxCodes + kMaxCodes) std::abort();

    const auto again = decompress(compress(e.bytes));
    if (!again.endCode || again.repairs != 0 || again.bytes != e.bytes) std::abort();

    // Byte by byte it must give the same bytes as in one go.
    Decompressor d({data, size});
    std::size_t i = 0;
    for (int b; (b = d.next()) != kEndCode; ++i) {
        if (i >= e.bytes.size() || e.bytes[i] != b) std::abort();
    }
    if (i != e.bytes.size()) std::abort();
    return 0;
}
