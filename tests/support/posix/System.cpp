/*
 * Supplies the system-dependent test helpers through POSIX calls. FileSizeLimit changes state of
 * the whole process, the soft size limit and the SIGXFSZ handler, and puts both back at its end,
 * so nested objects have to end in reverse order.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::optional<std::uint64_t> allocatedBytes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("stat " + path);
    // st_blocks counts units of 512 bytes, whatever block size the file system uses: 8 blocks are
    // 4096 bytes.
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
    // By default this signal ends the process; ignored, it lets the write fail with EFBIG. It is
    // therefore set before the limit is lowered.
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it was, so the destructor can raise the soft one again without
    // privileges.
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
