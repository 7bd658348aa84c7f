#include "image/ImageFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvane::core {

std::optional<ImageFile> ImageFile::open(const std::string& path, OpenMode mode, OpenError* error) {
    auto fail = [error](OpenError e) {
        if (error) *error = e;
        return std::optional<ImageFile>{};
    };
    if (error) *error = OpenError::None;
    if (path.empty()) return fail(OpenError::Missing);

    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::Write:
            flags |= O_WRONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? OpenError::Missing : OpenError::Other);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(OpenError::Other);
    }
    // Exclusive for readers too: a half-written record must never be read by a second editor.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(OpenError::Locked);
    }
    // Programs that lock with fcntl do not see flock locks; this one keeps them out as well.
    // A file system without such locks is no reason to refuse the image.
    struct flock range {};
    range.l_type = mode == OpenMode::Read ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0 && (errno == EAGAIN || errno == EACCES)) {
        ::close(fd);
        return fail(OpenError::Locked);
    }
    return ImageFile(fd, path);
}

ImageFile::ImageFile(ImageFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)) {}

ImageFile& ImageFile::operator=(ImageFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

ImageFile::~ImageFile() {
    if (m_fd >= 0) ::close(m_fd);  // closing also drops the lock
}

bool ImageFile::read(std::uint64_t position, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done,
                                  static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done < out.size()) std::memset(out.data() + done, 0, out.size() - done);
    return done == out.size();
}

bool ImageFile::write(std::uint64_t position, std::span<const std::uint8_t> data, WriteKey,
                      std::size_t* written) {
    std::size_t done = 0;
    struct Report {
        std::size_t* to;
        std::size_t& done;
        ~Report() {
            if (to) *to = done;
        }
    } report{written, done};
    while (done < data.size()) {
        const ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done,
                                   static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_error = n < 0 ? std::strerror(errno) : "no space left on the device";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ImageFile::sync() {
    if (::fdatasync(m_fd) == 0) return true;
    m_error = std::strerror(errno);
    return false;
}

bool ImageFile::close() {
    const int fd = std::exchange(m_fd, -1);
    if (fd < 0 || ::close(fd) == 0) return true;
    m_error = std::strerror(errno);
    return false;
}

std::optional<std::uint64_t> ImageFile::size() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace orvane::core
