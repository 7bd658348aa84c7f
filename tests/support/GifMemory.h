#pragma once

// giflib on memory buffers: the independent LZW implementation the patch codec is checked and
// measured against. Header-only, for the tests and the benchmarks alike.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane::test {

using GifBytes = std::vector<std::uint8_t>;

struct GifReader {
    const GifBytes* data;
    std::size_t at = 0;
};

inline int readGifFromMemory(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(n), r->data->size() - r->at);
    std::memcpy(out, r->data->data() + r->at, count);
    r->at += count;
    return static_cast<int>(count);
}

inline int writeGifToMemory(GifFileType* gif, const GifByteType* in, int n) {
    auto* out = static_cast<GifBytes*>(gif->UserData);
    out->insert(out->end(), in, in + n);
    return n;
}

// A whole GIF file of one 8-bit image of width × height pixels, encoded by giflib.
inline GifBytes giflibEncode(int width, int height, const GifBytes& pixels) {
    GifBytes file;
    file.reserve(pixels.size() * 2);
    int error = 0;
    GifFileType* gif = EGifOpen(&file, writeGifToMemory, &error);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    EGifPutLine(gif, const_cast<GifByteType*>(pixels.data()), width * height);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return file;
}

}  // namespace orvane::test
