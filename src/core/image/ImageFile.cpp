/*
 * Wraps a platform file as an exclusively held disc image and narrows its open failures to the few
 * that callers tell apart. Reading fills the whole buffer whatever happens, while writing, syncing
 * and closing copy the platform's message into m_error when they fail. A failed read leaves
 * m_error untouched, so its only signal is the return value.
 */
#include "core/image/ImageFile.h"

#include <cstring>
#include <utility>

namespace orvane::core {

std::optional<ImageFile> ImageFile::open(const std::string& path, OpenMode mode, OpenError* error) {
    // Reset first, so a value from an earlier attempt does not outlive a success.
    if (error) *error = OpenError::None;
    platform::OpenOptions options;
    options.access = mode == OpenMode::Read    ? platform::Access::Read
                     : mode == OpenMode::Write ? platform::Access::Write
                                               : platform::Access::ReadWrite;
    // Exclusive for readers too: a half-written record must never be read by a second editor.
    options.exclusive = true;
    options.regularOnly = true;
    platform::Failure why = platform::Failure::None;
    auto file = platform::File::open(path, options, &why);
    if (!file) {
        if (error)
            *error = why == platform::Failure::Missing      ? OpenError::Missing
                     : why == platform::Failure::Locked     ? OpenError::Locked
                     : why == platform::Failure::NotRegular ? OpenError::NotRegular
                                                            : OpenError::Other;
        return std::nullopt;
    }
    return ImageFile(std::move(*file), path);
}

bool ImageFile::read(std::uint64_t position, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // One call may bring fewer bytes than asked, so the loop goes on from there; an error and
        // a count of 0 both end it.
        const auto n = m_file.readSome(position + done, out.data() + done, out.size() - done);
        if (!n || *n == 0) break;
        done += *n;
    }
    // With 10 bytes asked and 6 read, the last 4 become zero and the result is false.
    if (done < out.size()) std::memset(out.data() + done, 0, out.size() - done);
    return done == out.size();
}

bool ImageFile::write(std::uint64_t position, std::span<const std::uint8_t> data, WriteKey,
                      std::size_t* written) {
    if (m_file.writeAt(position, data.data(), data.size(), written)) return true;
    m_error = m_file.error();
    return false;
}

bool ImageFile::sync() {
    if (m_file.sync()) return true;
    m_error = m_file.error();
    return false;
}

bool ImageFile::close() {
    if (m_file.close()) return true;
    m_error = m_file.error();
    return false;
}

std::optional<std::uint64_t> ImageFile::size() const { return m_file.size(); }

}  // namespace orvane::core
