#include <cinttypes>
#include <cstdio>

#include "Commands.h"
#include "image/ImageContext.h"
#include "image/ImageFile.h"
#include "image/ImageSize.h"

namespace orvane::cli {

int runInfo(const Args& args) {
    using namespace orvane::core;
    if (args.size() != 1) {
        std::fputs("usage: orvane-cli info IMAGE\n", stderr);
        return 2;
    }
    const std::string& path = args[0];
    OpenError error = OpenError::None;
    auto file = ImageFile::open(path, OpenMode::Read, &error);
    if (!file) {
        const char* why = error == OpenError::Locked    ? "the image is in use by another process"
                          : error == OpenError::Missing ? "no such file"
                                                        : "cannot be opened";
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why);
        return 1;
    }
    const auto size = file->size().value_or(0);
    const std::int64_t base = baseOffsetForSize(size);
    if (base < 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), wrongSizeReason(size).c_str());
        return 1;
    }
    std::printf("image: %s\nsize: %" PRIu64 " bytes (accepted)\nbase offset: 0x%" PRIX64 "\n",
                path.c_str(), size, static_cast<std::uint64_t>(base));
    return 0;
}

}  // namespace orvane::cli
