#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/image/ImageFile.h"

namespace orvane::core {

// The whole file's digests, in lower-case hex as the sum tools print them (CRC-32 as 8 digits,
// as Debian's crc32 prints it).
struct ImageDigests {
    std::string crc32, md5, sha1, sha256;
};

// Bytes read at a time; a few such pieces are held at once, whatever the file's size.
inline constexpr std::size_t kHashPiece = std::size_t{4} << 20;

// Reads `size` bytes of `file` from its start once, in order, and takes all four digests of them
// at the same time (one thread for each, so the slowest digest alone sets the pace).
// `progress`, where given, is called on the calling thread with the bytes done after each
// piece. Nothing, with `error` saying why, when a read fails or comes up short, or the library
// fails.
std::optional<ImageDigests> hashImage(ImageFile& file, std::uint64_t size,
                                      const std::function<void(std::uint64_t done)>& progress,
                                      std::string& error);

}  // namespace orvane::core
