/*
 * Holds a lock on a file from a forked child, because a POSIX record lock belongs to a process and
 * would not conflict with the test's own. Two pipes keep both sides in step: the constructor
 * returns only after the child has sent a byte saying that it has the lock, and the child then
 * blocks until the destructor closes the other pipe.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TestImage.h"

namespace orvane::test {

ForeignLock::ForeignLock(const std::string& path, Kind kind) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        // Child: only async-signal-safe calls from here on.
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(path.c_str(), kind == Editor ? O_RDONLY : O_RDWR);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        const bool locked =
            kind == Editor ? ::flock(fd, LOCK_EX) == 0 : ::fcntl(fd, F_SETLK, &range) == 0;
        const char ok = (fd >= 0 && locked) ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        char c;
        while (::read(release[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_process = pid;
    m_release = release[1];
    char ok = 0;
    const bool got = ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
    if (!got) throw std::runtime_error("ForeignLock: the child could not lock " + path);
}

ForeignLock::~ForeignLock() {
    ::close(static_cast<int>(m_release));
    // Waiting for the child means that it has exited, and its lock is gone, before the destructor
    // returns.
    int status = 0;
    ::waitpid(static_cast<pid_t>(m_process), &status, 0);
}

}  // namespace orvane::test
