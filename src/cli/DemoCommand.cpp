#include <cstdio>

#include "Commands.h"
#include "demo/DemoImage.h"

namespace orvane::cli {

int runDemo(const Args& args) {
    if (args.size() != 1) {
        std::fputs("usage: orvane-cli demo PATH\n", stderr);
        return 2;
    }
    std::string error;
    if (!orvane::core::createDemoImage(args[0], &error)) {
        std::fprintf(stderr, "orvane-cli: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", args[0].c_str());
    return 0;
}

}  // namespace orvane::cli
