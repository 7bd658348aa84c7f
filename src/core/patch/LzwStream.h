#pragma once

#include <cstdio>
#include <string>

#include "core/patch/LzwCodec.h"

// The codec's file streaming: files and C streams on either side of the codec, and the
// decompressor's diagnostic lines written to a C stream as the command line shows them.
namespace orvane::core::lzw {

// Each line to `out` with its line break; nothing when `out` is null.
Diagnostics diagnosticsTo(std::FILE* out);
Expansion decompress(std::span<const std::uint8_t> stream, std::FILE* diagnostics);

// What a file decompression found.
struct FileExpansion {
    std::uint64_t bytes = 0;
    bool endCode = false;
    int repairs = 0;
};

// File operations. compressFile: creates `destination` (nothing happens when it cannot), feeds
// it `source` (a source that cannot be opened gives a stream of a clear and an end code only).
// decompressFile: nothing happens when `source` cannot be opened; otherwise writes every decoded
// byte to `destination`, streaming, so that memory stays small whatever the stream expands to.
// Diagnostics go to `diagnostics` (standard output by default). Both return false when a file
// could not be opened, read or written whole.
bool compressFile(const std::string& source, const std::string& destination,
                  std::FILE* diagnostics = stdout);
bool decompressFile(const std::string& source, const std::string& destination,
                    std::FILE* diagnostics = stdout, FileExpansion* result = nullptr);

// The same over any byte source and sink: the source fills the span it is given and returns
// how many bytes it put there (0 at the end, nothing on a read error); the sink takes bytes and
// returns false when it could not. Streaming both ways, memory stays small.
using StreamSource = std::function<std::optional<std::size_t>(std::span<std::uint8_t>)>;
using StreamSink = std::function<bool(std::span<const std::uint8_t>)>;
bool compressStream(const StreamSource& source, const StreamSink& sink,
                    std::FILE* diagnostics = stdout);
bool decompressStream(const StreamSource& source, const StreamSink& sink,
                      std::FILE* diagnostics = stdout, FileExpansion* result = nullptr);
// A source reading a C stream.
StreamSource streamSource(std::FILE* in);

}  // namespace orvane::core::lzw
