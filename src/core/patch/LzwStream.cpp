/*
 * Connects the LZW codec to C streams and named files. The file functions open both ends, wrap
 * them as a source and a sink, and pass these to the stream functions, which pump data through the
 * codec in pieces of up to 65,536 bytes. A failure is kept in a flag and returned at the end. The
 * wrappers borrow their C streams, which must stay open while a wrapper is in use.
 */
#include "core/patch/LzwStream.h"

#include <memory>

#include "core/platform/Files.h"

namespace orvane::core::lzw {

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File openFile(const std::string& path, const char* mode) {
    // A failed open gives an empty File that tests false, and fclose is not called for it.
    return File(platform::openStream(path, mode), &std::fclose);
}
}  // namespace

Diagnostics diagnosticsTo(std::FILE* out) {
    if (!out) return {};
    return [out](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
    };
}

Expansion decompress(std::span<const std::uint8_t> stream, std::FILE* diagnostics) {
    return decompress(stream, diagnosticsTo(diagnostics));
}

StreamSource streamSource(std::FILE* in) {
    return [in](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        const std::size_t n = std::fread(into.data(), 1, into.size(), in);
        // A read that fails after some bytes still delivers them; the error flag stays set, so a
        // later call that gets nothing reports it.
        if (n == 0 && std::ferror(in)) return std::nullopt;
        return n;
    };
}

bool compressStream(const StreamSource& source, const StreamSink& sink, std::FILE* diagnostics) {
    if (diagnostics) std::fprintf(diagnostics, "compress size  %d\n", 9);
    Compressor compressor;
    bool ok = true;
    // With 65,700 bytes waiting, drain(false) passes on 65,536 and keeps 164 for later;
    // drain(true) passes on all.
    auto drain = [&](bool all) {
        auto& bytes = compressor.output();
        // Whole packets only until the end, so that each write is a run of complete packets.
        const std::size_t n = all ? bytes.size() : bytes.size() / 256 * 256;
        if (n == 0) return;
        if (ok && !sink({bytes.data(), n})) {
            if (diagnostics) std::fputs("Output file write error.\n", diagnostics);
            ok = false;
        }
        // Dropped even after a failed write, so that output does not pile up while the remaining
        // input is compressed.
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    };
    std::vector<std::uint8_t> chunk(1 << 16);
    for (;;) {
        const std::optional<std::size_t> n = source(chunk);
        // What was read before the error is still finished and drained below.
        if (!n) {
            ok = false;
            break;
        }
        if (*n == 0) break;
        compressor.feed({chunk.data(), *n});
        if (compressor.output().size() >= (1 << 16)) drain(false);
    }
    compressor.finish();
    drain(true);
    return ok;
}

bool decompressStream(const StreamSource& source, const StreamSink& sink, std::FILE* diagnostics,
                      FileExpansion* result) {
    bool readError = false;
    Decompressor d(
        [&source, &readError](std::uint8_t* into, std::size_t size) -> std::size_t {
            const std::optional<std::size_t> n = source({into, size});
            // The decompressor sees an error as the end of input, so the flag alone tells the two
            // apart.
            if (!n) readError = true;
            return n.value_or(0);
        },
        diagnosticsTo(diagnostics));
    bool ok = true;
    FileExpansion expansion;
    std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[1 << 16]);
    std::size_t n;
    while ((n = d.read({piece.get(), std::size_t{1} << 16})) > 0) {
        expansion.bytes += n;
        // After a failed write the loop goes on without the sink, so the totals describe the whole
        // stream, not what was written.
        if (ok && !sink({piece.get(), n})) ok = false;
    }
    expansion.endCode = d.endedByEndCode();
    expansion.repairs = d.repairs();
    if (result) *result = expansion;
    return ok && !readError;
}

bool compressFile(const std::string& source, const std::string& destination,
                  std::FILE* diagnostics) {
    File out = openFile(destination, "wb");
    if (!out) return false;
    std::FILE* const outFile = out.get();
    const StreamSink sink = [outFile](std::span<const std::uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), outFile) == bytes.size();
    };
    // A source that cannot be opened gives the stream of an empty input, and a failure.
    File in = openFile(source, "rb");
    const StreamSource empty = [](std::span<std::uint8_t>) -> std::optional<std::size_t> {
        return 0;
    };
    bool ok =
        compressStream(in ? streamSource(in.get()) : empty, sink, diagnostics) && in != nullptr;
    // Closed by hand because buffered bytes may fail only now, and the deleter would discard that
    // result.
    if (std::fclose(out.release()) != 0) ok = false;
    return ok;
}

bool decompressFile(const std::string& source, const std::string& destination,
                    std::FILE* diagnostics, FileExpansion* result) {
    // Opened before the destination, so a missing source leaves an existing destination untouched.
    File in = openFile(source, "rb");
    if (!in) return false;
    File out = openFile(destination, "wb");
    if (!out) {
        // As before: the stream is still read through for its report.
        const StreamSink none = [](std::span<const std::uint8_t>) { return false; };
        decompressStream(streamSource(in.get()), none, diagnostics, result);
        return false;
    }
    std::FILE* const outFile = out.get();
    const StreamSink sink = [outFile](std::span<const std::uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), outFile) == bytes.size();
    };
    bool ok = decompressStream(streamSource(in.get()), sink, diagnostics, result);
    // The close comes first in the condition so that it runs even when decompression failed.
    ok = std::fclose(out.release()) == 0 && ok;
    return ok;
}

}  // namespace orvane::core::lzw
