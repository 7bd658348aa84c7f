/*
 * Builds a small PNG in memory that unpacks to far more than its header announces. inflatingPng()
 * compresses the proper rows and one block of zeros, repeats that block's compressed bytes, and
 * wraps the result in chunks with correct lengths and checksums.
 */
#pragma once

#include <zlib.h>

#include <QSize>
#include <cstdint>
#include <string>

namespace orvane::test {

namespace png_detail {

inline void put32be(std::string& out, std::uint32_t v) {
    // Highest byte first, as PNG wants: 13 becomes 0, 0, 0, 13.
    for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
}
inline void chunk(std::string& png, const char* type, const std::string& data) {
    put32be(png, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data, while the length counts the data alone.
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    put32be(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                  static_cast<uInt>(typed.size()))));
}
inline std::string deflated(z_stream& z, const std::string& in, int flush) {
    // deflate() is called just once, so the buffer must hold all its output; the extra 1024 bytes
    // leave room when the input is tiny or empty.
    std::string out(in.size() + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
}

}  // namespace png_detail

// A PNG whose header gives `size` and whose compressed body, about 1 MB, inflates to the rows
// and then ~1 GB more.
inline std::string inflatingPng(QSize size) {
    using namespace png_detail;
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32be(header, static_cast<std::uint32_t>(size.width()));
    put32be(header, static_cast<std::uint32_t>(size.height()));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    chunk(png, "IHDR", header);
    z_stream z{};
    deflateInit(&z, 9);
    // Each row is a filter byte and three bytes per pixel: 10 × 4 pixels make 4 × 31 = 124 bytes.
    std::string body = deflated(z,
                                std::string(static_cast<std::size_t>(size.height()) *
                                                static_cast<std::size_t>(1 + 3 * size.width()),
                                            '\0'),
                                Z_FULL_FLUSH);
    // A full flush ends on a byte boundary and forgets earlier data, so this piece can be repeated
    // without being compressed again.
    const std::string more = deflated(z, std::string(1 << 20, '\0'), Z_FULL_FLUSH);
    for (int i = 0; i < 1000; ++i) body += more;
    body += deflated(z, {}, Z_FINISH);
    deflateEnd(&z);
    chunk(png, "IDAT", body);
    chunk(png, "IEND", {});
    return png;
}

}  // namespace orvane::test
