/*
 * Implements file access on POSIX systems around one descriptor that a File owns and closes.
 * File::open turns the options into open flags, then runs its type check and locking on the
 * descriptor it got, and hands out the File only if they pass. Reads and writes name their
 * position on each call, so they share no file offset. Non-const operations that fail leave the
 * errno text in m_error through setError, while size and isAt only return an empty or false
 * result.
 */
#include "core/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace orvane::core::platform {
namespace {

// ENOTDIR counts as missing too: if "a" is a plain file, nothing can exist at "a/b".
Failure failureOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return Failure::Missing;
        case EEXIST:
            return Failure::Exists;
        default:
            return Failure::Other;
    }
}

// Both kinds of advisory lock, so that programs using either are kept out: a `flock` lock and
// an open-file-description `fcntl` lock (a read lock when opened for reading only). A file
// system without fcntl locks is no reason to refuse the file.
bool lockExclusively(int fd, Access access) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    // The zeroed start and length, counted from SEEK_SET, cover the whole file however far it
    // grows; F_OFD_SETLK also requires l_pid to be 0.
    struct flock range {};
    range.l_type = access == Access::Read ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    // EAGAIN and EACCES report a conflicting lock; after any other error the flock taken above
    // stands alone.
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0 || (errno != EAGAIN && errno != EACCES);
}

}  // namespace

std::optional<File> File::open(const std::string& path, const OpenOptions& options, Failure* why,
                               std::string* message) {
    auto fail = [&](Failure f, int error) {
        if (why) *why = f;
        if (message) *message = std::strerror(error);
        return std::optional<File>{};
    };
    if (why) *why = Failure::None;
    if (path.empty()) return fail(Failure::Missing, ENOENT);

    int flags = O_CLOEXEC;
    flags |= options.access == Access::Read    ? O_RDONLY
             : options.access == Access::Write ? O_WRONLY
                                               : O_RDWR;
    switch (options.disposition) {
        case Disposition::Existing:
            break;
        case Disposition::OpenOrCreate:
            flags |= O_CREAT;
            break;
        case Disposition::CreateNew:
            // O_EXCL makes the existence test and the creation one step, so of two processes
            // racing for the name one gets EEXIST.
            flags |= O_CREAT | O_EXCL;
            break;
        case Disposition::Replace:
            flags |= O_CREAT | O_TRUNC;
            break;
    }
    // Non-blocking, so that a pipe put where a file was expected cannot hang the open.
    if (options.regularOnly) flags |= O_NONBLOCK;
    // Concerns the last component of the path only; links in the directories before it are still
    // followed.
    if (options.noFollow) flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return fail(options.noFollow && errno == ELOOP ? Failure::NotRegular : failureOf(errno),
                    errno);
    // Owned from here on, so each refusal below closes the descriptor as `file` goes out of scope.
    File file(fd);
    struct stat st {};
    if (options.regularOnly && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)))
        return fail(Failure::NotRegular, EINVAL);
    if (options.exclusive && !lockExclusively(fd, options.access))
        return fail(Failure::Locked, EWOULDBLOCK);
    return file;
}

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_error(std::move(other.m_error)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_handle >= 0) ::close(static_cast<int>(m_handle));
        m_handle = std::exchange(other.m_handle, -1);
        m_error = std::move(other.m_error);
    }
    return *this;
}

File::~File() {
    if (m_handle >= 0) ::close(static_cast<int>(m_handle));  // closing also drops the locks
}

void File::setError() { m_error = std::strerror(errno); }

// May return fewer bytes than asked for, and 0 at the end of the file. A call interrupted by a
// signal before it read anything is repeated.
std::optional<std::size_t> File::readSome(std::uint64_t position, void* into, std::size_t count) {
    for (;;) {
        const ssize_t n =
            ::pread(static_cast<int>(m_handle), into, count, static_cast<off_t>(position));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) {
            setError();
            return std::nullopt;
        }
    }
}

// A short count is a success: the caller has to go on from position plus the count returned.
std::optional<std::size_t> File::writeSome(std::uint64_t position, const void* data,
                                           std::size_t count) {
    for (;;) {
        const ssize_t n =
            ::pwrite(static_cast<int>(m_handle), data, count, static_cast<off_t>(position));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) {
            setError();
            return std::nullopt;
        }
    }
}

bool File::resize(std::uint64_t size) {
    if (::ftruncate(static_cast<int>(m_handle), static_cast<off_t>(size)) == 0) return true;
    setError();
    return false;
}

// fdatasync writes the data and the metadata needed to read it back, such as a changed size, but
// may leave out timestamps.
bool File::sync() {
    if (::fdatasync(static_cast<int>(m_handle)) == 0) return true;
    setError();
    return false;
}

// The handle is given up before the close, so the destructor won't close the same number again
// after a failure, when it may already belong to another file. Closing twice returns true.
bool File::close() {
    const int fd = static_cast<int>(std::exchange(m_handle, -1));
    if (fd < 0 || ::close(fd) == 0) return true;
    setError();
    return false;
}

std::optional<std::uint64_t> File::size() const {
    struct stat st {};
    if (::fstat(static_cast<int>(m_handle), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Device and inode together identify a file. Once another file has been renamed over `path` this
// is false, though the old one stays open here.
bool File::isAt(const std::string& path) const {
    struct stat open {
    }, named{};
    return ::fstat(static_cast<int>(m_handle), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

PathInfo inspect(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {failureOf(errno)};
    return {Failure::None, S_ISREG(st.st_mode), S_ISDIR(st.st_mode),
            static_cast<std::uint64_t>(st.st_size)};
}

// False also when either path cannot be examined, so it does not prove that two files differ.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool makeDirectory(const std::string& path, std::string* message) {
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    if (message) *message = std::strerror(errno);
    return false;
}

// realpath needs the whole path to exist; a file not yet created comes back as given, possibly
// relative.
std::string absolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

bool isSeparator(char c) { return c == '/'; }

// rename swaps the name in one step, but fails across file systems.
bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// A new or renamed entry is sure to survive a power loss only once its directory is flushed.
// Failures go unreported.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Compares the device number, not the name, so a link to the null device counts too.
bool isNullDevice(const std::string& path) {
    struct stat a {
    }, b{};
    return ::stat(path.c_str(), &a) == 0 && ::stat("/dev/null", &b) == 0 && S_ISCHR(a.st_mode) &&
           a.st_rdev == b.st_rdev;
}

std::FILE* openStream(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::string executableDirectory() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

// To kill, 0 means the caller's own process group, and an id too large for pid_t could turn
// negative and name a group as well; both are answered as running without asking. Signal 0 tests
// for existence and delivers nothing.
bool processRunning(unsigned long id) {
    if (id == 0 || id > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) return true;
    // One that exists but is another user's cannot be signalled: still running.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

// Names come in the directory's own order, unsorted; a directory that cannot be opened gives an
// empty list.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

}  // namespace orvane::core::platform
