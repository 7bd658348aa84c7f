#include <cstdio>
#include <memory>

#include "Commands.h"
#include "Io.h"
#include "core/patch/Lzw.h"
#include "core/platform/Files.h"

namespace orvane::cli {

namespace {

int runLzw(bool compressing, const std::string& in, const std::string& out, bool force) {
    namespace platform = core::platform;
    // The input first: a missing or odd input creates no output at all.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(nullptr, &std::fclose);
    if (in != "-") {
        const platform::PathInfo info = platform::inspect(in);
        if (info.failure == platform::Failure::Missing)
            return fail(core::fileProblem(in, info.failure));
        if (info.directory) return fail(in + ": is a directory");
        if (!info.regular) return fail(in + ": not a regular file");
        input.reset(platform::openStream(in, "rb"));
        if (!input) return fail(in + ": cannot be read");
    }
    std::string error;
    auto output = core::OutputFile::create(out, outputRules({in}, force), error);
    if (!output) return fail(error);
    const core::lzw::StreamSink sink = [&output](std::span<const std::uint8_t> bytes) {
        return output->write(bytes);
    };
    const core::lzw::StreamSource source = core::lzw::streamSource(input ? input.get() : stdin);
    // The codec's own diagnostic lines go to standard output, as they always have; to standard
    // error when standard output carries the result.
    std::FILE* diagnostics = out == "-" ? stderr : stdout;
    core::lzw::FileExpansion expansion;
    const bool ok = compressing
                        ? core::lzw::compressStream(source, sink, diagnostics)
                        : core::lzw::decompressStream(source, sink, diagnostics, &expansion);
    std::fflush(diagnostics);
    if (!ok)
        return fail(output->error().empty()
                        ? (in == "-" ? "standard input" : in) + ": cannot be read"
                        : output->error());
    if (!output->commit()) return fail(output->error());
    // What was decoded stays in OUT (to salvage what a damaged stream still holds), but a stream
    // that needed repairs or never reached its end code is not reported as a success.
    if (!compressing && expansion.repairs > 0)
        return fail(in + " is corrupt: " + std::to_string(expansion.repairs) +
                    " codes were invalid and taken as 0");
    if (!compressing && !expansion.endCode)
        return fail(in + " ends before its end code (truncated?)");
    return 0;
}

}  // namespace

void addLzw(CLI::App& app, int& status) {
    auto* lzw =
        app.add_subcommand("lzw", "the patch stream's LZW codec (GIF-style packets) on files");
    lzw->require_subcommand(1);
    for (const bool compressing : {true, false}) {
        auto* cmd = lzw->add_subcommand(compressing ? "compress" : "decompress",
                                        compressing ? "compress IN into the patch stream OUT"
                                                    : "expand the patch stream IN into OUT");
        auto in = std::make_shared<std::string>();
        auto out = std::make_shared<std::string>();
        auto force = std::make_shared<bool>(false);
        cmd->add_option("IN", *in, "the file read (- for standard input)")->required();
        cmd->add_option("OUT", *out, "the file written (- for standard output)")->required();
        cmd->add_flag("--force", *force, "replace OUT even when it is of a disc image's size");
        cmd->callback([=, &status] { status = runLzw(compressing, *in, *out, *force); });
    }
}

}  // namespace orvane::cli
