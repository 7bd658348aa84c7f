#include <cstdio>

#include "Commands.h"
#include "patch/Lzw.h"

namespace orvane::cli {

int runLzw(const Args& args) {
    if (args.size() != 3 || (args[0] != "compress" && args[0] != "decompress")) {
        std::fputs("usage: orvane-cli lzw compress|decompress IN OUT\n", stderr);
        return 2;
    }
    // The codec's own diagnostic lines go to standard output, as they always have.
    const bool ok = args[0] == "compress" ? core::lzw::compressFile(args[1], args[2])
                                          : core::lzw::decompressFile(args[1], args[2]);
    std::fflush(stdout);
    if (!ok) {
        std::fprintf(stderr, "orvane-cli: lzw %s %s -> %s failed\n", args[0].c_str(),
                     args[1].c_str(), args[2].c_str());
        return 1;
    }
    return 0;
}

}  // namespace orvane::cli
