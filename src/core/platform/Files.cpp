/*
 * Turns readSome and writeSome, which may move fewer bytes than asked, into whole transfers by
 * looping until the count is met or a call makes no progress.
 */
#include "core/platform/Files.h"

// What every system's files do alike, on top of each system's own calls.
namespace orvane::core::platform {

bool File::readExactly(std::uint64_t position, void* into, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < count) {
        const auto n = readSome(position + done, bytes + done, count - done);
        // Zero means end of file; without this test the loop would never finish.
        if (!n || *n == 0) return false;
        done += *n;
    }
    return true;
}

bool File::writeAt(std::uint64_t position, const void* data, std::size_t count,
                   std::size_t* written) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < count) {
        const auto n = writeSome(position + done, bytes + done, count - done);
        if (n && *n == 0) m_error = "no space left on the device";
        ok = n && *n > 0;
        if (ok) done += *n;
    }
    // Set on failure too: 10 bytes asked, 6 then 0 written, gives 6 and false.
    if (written) *written = done;
    return ok;
}

}  // namespace orvane::core::platform
