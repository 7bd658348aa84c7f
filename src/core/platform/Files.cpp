#include "platform/Files.h"

// What every system's files do alike, on top of each system's own calls.
namespace orvane::core::platform {

bool File::readExactly(std::uint64_t position, void* into, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < count) {
        const auto n = readSome(position + done, bytes + done, count - done);
        if (!n || *n == 0) return false;
        done += *n;
    }
    return true;
}

}  // namespace orvane::core::platform
