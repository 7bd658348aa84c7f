#pragma once

#include <unistd.h>

#include <cerrno>
#include <span>

namespace orvane::core {

// Writes all of `bytes` to the file descriptor at its current position, going on after
// interrupted and short writes. False when a write fails or makes no progress.
inline bool writeAllTo(int fd, std::span<const char> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace orvane::core
