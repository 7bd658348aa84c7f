/*
 * Linux and POSIX versions of the test helpers that depend on the system: special files, second
 * names, the data runs of sparse files, the environment and a file size limit. FileSizeLimit
 * changes the whole process, so it affects the writes of other threads too until its destructor
 * restores the old state.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "support/TestImage.h"

namespace orvane::test {

void makeSpecialFile(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
}

std::vector<std::string> otherSpellings(const std::string& path) {
    const std::string link = path + ".link";
    if (::symlink(path.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink " + link);
    return {link};
}

std::string nullDevice() { return "/dev/null"; }

std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRuns(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("open " + path);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    for (off_t at = 0; at < size;) {
        // SEEK_DATA gives the next data at or after this offset and SEEK_HOLE the end of that run,
        // so the runs come out in order and without overlap.
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0) break;  // no data after `at` (or no SEEK_DATA: then see below)
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0) hole = size;
        runs.emplace_back(static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole));
        at = hole;
    }
    // A system without SEEK_DATA fails it at once: the whole file, then.
    if (runs.empty() && size > 0 && errno == EINVAL)
        runs.emplace_back(0, static_cast<std::uint64_t>(size));
    ::close(fd);
    return runs;
}

std::optional<std::uint64_t> allocatedBytes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("stat " + path);
    // st_blocks counts units of 512 bytes here, whatever the block size of the file system.
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

void setEnvironment(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

bool FileSizeLimit::available() { return true; }

std::vector<std::string> FileSizeLimit::commandPrefix(std::uint64_t bytes) {
    return {"/usr/bin/prlimit", "--fsize=" + std::to_string(bytes)};
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_old = limit.rlim_cur;
    // By default SIGXFSZ would kill the process; ignored, it lets the write return EFBIG.
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes: with the hard limit left alone, an unprivileged process can
    // raise it again in the destructor.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_old;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_signal);
}

}  // namespace orvane::test
