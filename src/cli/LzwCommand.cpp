#include <cstdio>

#include "Commands.h"
#include "patch/Lzw.h"

namespace orvane::cli {

int runLzw(const Args& args) {
    if (args.size() != 3 || (args[0] != "compress" && args[0] != "decompress")) {
        std::fputs("usage: orvane-cli lzw compress|decompress IN OUT\n", stderr);
        return 2;
    }
    const bool compressing = args[0] == "compress";
    core::lzw::FileExpansion expansion;
    // The codec's own diagnostic lines go to standard output, as they always have.
    const bool ok = compressing ? core::lzw::compressFile(args[1], args[2])
                                : core::lzw::decompressFile(args[1], args[2], stdout, &expansion);
    std::fflush(stdout);
    if (!ok) {
        std::fprintf(stderr, "orvane-cli: lzw %s %s -> %s failed\n", args[0].c_str(),
                     args[1].c_str(), args[2].c_str());
        return 1;
    }
    // What was decoded stays in OUT, but a stream that needed repairs or never reached its end
    // code is not reported as a success.
    if (!compressing && expansion.repairs > 0) {
        std::fprintf(stderr, "orvane-cli: %s is corrupt: %d codes were invalid and taken as 0\n",
                     args[1].c_str(), expansion.repairs);
        return 1;
    }
    if (!compressing && !expansion.endCode) {
        std::fprintf(stderr, "orvane-cli: %s ends before its end code (truncated?)\n",
                     args[1].c_str());
        return 1;
    }
    return 0;
}

}  // namespace orvane::cli
