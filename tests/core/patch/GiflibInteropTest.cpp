// The patch stream against giflib, an independent implementation of GIF's LZW: our streams
// must expand in its decoder, and its encoder's image data must expand in ours.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/patch/Lzw.h"
#include "support/GifMemory.h"

using Bytes = std::vector<std::uint8_t>;
using namespace orvane::core;

namespace {

// One input for both directions. The input has width times height bytes, because giflib handles
// pixels and takes each byte as one.
struct Shape {
    const char* name;
    int width, height;
    int kind;  // 0 text, 1 random, 2 table-like, 3 zeros
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// The generator is seeded with the length, so a shape gives the same bytes in both tests and in
// every run.
Bytes makeInput(const Shape& s) {
    const std::size_t n = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    Bytes b(n, 0);
    std::mt19937 rng(static_cast<unsigned>(n));
    if (s.kind == 0) {
        const char* t = "abcabcabcabd";
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(t[i % 12]);
    } else if (s.kind == 1) {
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    } else if (s.kind == 2) {
        Bytes record(56);
        for (auto& x : record) x = static_cast<std::uint8_t>(rng() % 64);
        for (std::size_t at = 0; at + 56 <= n; at += 56) {
            // Of every seven records three stay zero. The others are copies of one record with at
            // most one more byte changed each time, so long strings keep coming back with small
            // differences.
            if ((at / 56) % 7 < 3) continue;
            record[rng() % 56] = static_cast<std::uint8_t>(rng());
            std::memcpy(&b[at], record.data(), 56);
        }
    }
    return b;
}

// A GIF file of one 8-bit image whose image data are the given packets.
Bytes wrapInGif(int width, int height, const Bytes& packets) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto le16 = [&](int v) {
        gif.push_back(static_cast<std::uint8_t>(v));
        gif.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    le16(width);
    le16(height);
    gif.insert(gif.end(), {0xF7, 0, 0});  // global colour table of 256 entries
    for (int i = 0; i < 256; ++i)
        gif.insert(gif.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    gif.push_back(0x2C);  // image descriptor
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    gif.push_back(0);
    gif.push_back(8);  // minimum code size: 9-bit codes, clear 256, end 257
    // The packets from lzw::compress carry their own counts but no closing zero, so the terminator
    // is added after them.
    gif.insert(gif.end(), packets.begin(), packets.end());
    gif.push_back(0);  // block terminator
    gif.push_back(0x3B);
    return gif;
}

// Gives an empty result when giflib refuses the file or finds other than one image; the size check
// in the caller then fails, as no shape is empty. The reader keeps a pointer to gifFile, which
// must live until the close.
Bytes giflibDecode(const Bytes& gifFile) {
    orvane::test::GifReader reader{&gifFile};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, orvane::test::readGifFromMemory, &error);
    if (!gif) return {};
    Bytes pixels;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const auto& image = gif->SavedImages[0];
        // Copied before DGifCloseFile, which frees the saved images and their pixels.
        pixels.assign(image.RasterBits,
                      image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

// giflib's encoding of the pixels, returned as the image data packets (terminator included).
Bytes giflibEncodePackets(int width, int height, const Bytes& pixels) {
    const Bytes file = orvane::test::giflibEncode(width, height, pixels);
    // Header 6, screen 7, colour table 768, descriptor 10, code size 1.
    const std::size_t start = 6 + 7 + 768 + 10 + 1;
    // The data begin at byte 792, and the byte before must be the code size 8. Any other layout
    // gives an empty result, which the test catches before it decodes.
    if (file.size() < start || file[start - 1] != 8) return {};
    // Steps from count to count: a packet of 255 bytes moves end on by 256. It stops on the zero
    // count, and end + 1 below takes that byte along.
    std::size_t end = start;
    while (end < file.size() && file[end] != 0) end += 1u + file[end];
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(start),
                 file.begin() + static_cast<std::ptrdiff_t>(end + 1));
}

class GiflibInterop : public testing::TestWithParam<Shape> {};

}  // namespace

TEST_P(GiflibInterop, OurStreamExpandsInGiflib) {
    const Shape& s = GetParam();
    const Bytes input = makeInput(s);
    // Width times height must equal the input length, or giflib would expect another number of
    // pixels than the stream holds.
    const Bytes decoded = giflibDecode(wrapInGif(s.width, s.height, lzw::compress(input)));
    ASSERT_EQ(decoded.size(), input.size());
    EXPECT_TRUE(decoded == input);
}

TEST_P(GiflibInterop, GiflibStreamExpandsInOurs) {
    const Shape& s = GetParam();
    const Bytes input = makeInput(s);
    const Bytes packets = giflibEncodePackets(s.width, s.height, input);
    ASSERT_FALSE(packets.empty());
    const lzw::Expansion e = lzw::decompress(packets);
    EXPECT_TRUE(e.endCode);
    // Equal bytes are not enough: a repair would mean that our decoder took a valid code of giflib
    // for a corrupt one.
    EXPECT_EQ(e.repairs, 0);
    ASSERT_EQ(e.bytes.size(), input.size());
    EXPECT_TRUE(e.bytes == input);
}

// The inputs run from 3 bytes to 2,548,000 for tableLike, which is exactly 45,500 records of 56
// bytes. The zeros make the longest repeated strings, the random bytes the shortest.
INSTANTIATE_TEST_SUITE_P(Inputs, GiflibInterop,
                         testing::Values(Shape{"small", 3, 1, 0}, Shape{"text", 1000, 37, 0},
                                         Shape{"random", 600, 512, 1},
                                         Shape{"tableLike", 1456, 1750, 2},
                                         Shape{"zeros", 2048, 1024, 3}),
                         [](const auto& test) { return std::string(test.param.name); });
