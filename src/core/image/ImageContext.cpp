/*
 * Opens an image just long enough to read its size and matches that against the two accepted
 * sizes; checkSize() then stores the base offset that goes with the match.
 */
#include "core/image/ImageContext.h"

#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"

namespace orvane::core {

SizeVerdict checkImageSize(const std::string& path, std::uint64_t* size) {
    auto file = ImageFile::open(path, OpenMode::Read);
    if (!file) return SizeVerdict::Unopenable;
    const auto bytes = file->size();
    if (!bytes) return SizeVerdict::Unopenable;
    if (size) *size = *bytes;
    if (*bytes == kSmallImageSize) return SizeVerdict::Small;
    if (*bytes == kLargeImageSize) return SizeVerdict::Large;
    return SizeVerdict::WrongSize;
}

SizeVerdict ImageContext::checkSize() {
    const SizeVerdict verdict = checkImageSize(m_imagePath);
    // Any other verdict keeps the offset from an earlier check, or the initial 0.
    if (verdict == SizeVerdict::Small) m_baseOffset = 0;
    if (verdict == SizeVerdict::Large) m_baseOffset = kLargeImageBase;
    return verdict;
}

}  // namespace orvane::core
