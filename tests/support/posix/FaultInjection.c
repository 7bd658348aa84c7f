// Loaded into a program under test with LD_PRELOAD: counts its writes, syncs and truncations
// and, at the chosen one, kills the program or makes the call fail, as a crash, a full disk or
// a failing disk would at that instant.
//
//   ORVANE_FAULT_AT=k           the k-th counted call (from 1); none when unset
//   ORVANE_FAULT_ACTION=kill    SIGKILL before the call (the default)
//                       half    for a write: half its bytes go out, then SIGKILL
//                       eio     the call fails with EIO
//                       enospc  the call fails with ENOSPC
//                       pause   the file ORVANE_FAULT_PAUSE_FILE is made, and the call waits
//                               until it is removed (at most 20 s): a window for a race
//   ORVANE_FAULT_ON=1           eio and enospc fail every later counted call too (a disk that
//                               stays failing), not only the k-th
//   ORVANE_FAULT_CALLS=a,b      which calls count: pwrite, fdatasync, fsync, ftruncate
//                               (all when unset)
//   ORVANE_FAULT_COUNT_FILE=f   the number of counted calls is written there at exit
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static long g_calls;
static int g_failing;  // errno of a disk that stays failing, once it started

static int counted(const char* name) {
    const char* calls = getenv("ORVANE_FAULT_CALLS");
    if (!calls) return 1;
    const size_t n = strlen(name);
    for (const char* p = calls; (p = strstr(p, name)); p += n) {
        if ((p == calls || p[-1] == ',') && (p[n] == ',' || p[n] == '\0')) return 1;
    }
    return 0;
}

static void waitForRelease(void) {
    const char* file = getenv("ORVANE_FAULT_PAUSE_FILE");
    if (!file) return;
    close(open(file, O_WRONLY | O_CREAT, 0644));
    const struct timespec tick = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 2000 && access(file, F_OK) == 0; ++i) nanosleep(&tick, NULL);
}

// 0: go on; 1: fail with errno set; 2: half then kill (writes only).
static int fault(const char* name) {
    if (!counted(name)) return 0;
    ++g_calls;
    if (g_failing) {
        errno = g_failing;
        return 1;
    }
    const char* at = getenv("ORVANE_FAULT_AT");
    if (!at || atol(at) != g_calls) return 0;
    const char* action = getenv("ORVANE_FAULT_ACTION");
    const int fails = !action                         ? 0
                      : strcmp(action, "eio") == 0    ? EIO
                      : strcmp(action, "enospc") == 0 ? ENOSPC
                                                      : 0;
    if (fails) {
        const char* on = getenv("ORVANE_FAULT_ON");
        if (on && strcmp(on, "1") == 0) g_failing = fails;
        errno = fails;
        return 1;
    }
    if (action && strcmp(action, "half") == 0) return 2;
    if (action && strcmp(action, "pause") == 0) {
        waitForRelease();
        return 0;
    }
    raise(SIGKILL);
    return 0;
}

static void __attribute__((destructor)) writeCount(void) {
    const char* file = getenv("ORVANE_FAULT_COUNT_FILE");
    if (!file) return;
    FILE* f = fopen(file, "w");
    if (!f) return;
    fprintf(f, "%ld\n", g_calls);
    fclose(f);
}

#define NEXT(type, name, args) ((type(*) args)dlsym(RTLD_NEXT, name))

static ssize_t faultyWrite(const char* symbol, int fd, const void* buf, size_t count, off_t offset) {
    ssize_t (*next)(int, const void*, size_t, off_t) = NEXT(ssize_t, symbol, (int, const void*, size_t, off_t));
    switch (fault("pwrite")) {
    case 1: return -1;
    case 2:
        if (count > 1) next(fd, buf, count / 2, offset);
        raise(SIGKILL);
    }
    return next(fd, buf, count, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    return faultyWrite("pwrite", fd, buf, count, offset);
}
ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    return faultyWrite("pwrite64", fd, buf, count, offset);
}

// For the calls that write no bytes: -1 with EIO to fail, 0 to go on (a kill never returns).
static int faultOther(const char* name) {
    switch (fault(name)) {
    case 1: return -1;
    case 2: raise(SIGKILL);
    }
    return 0;
}

int fdatasync(int fd) {
    if (faultOther("fdatasync")) return -1;
    return NEXT(int, "fdatasync", (int))(fd);
}
int fsync(int fd) {
    if (faultOther("fsync")) return -1;
    return NEXT(int, "fsync", (int))(fd);
}
int ftruncate(int fd, off_t length) {
    if (faultOther("ftruncate")) return -1;
    return NEXT(int, "ftruncate", (int, off_t))(fd, length);
}
int ftruncate64(int fd, off_t length) {
    if (faultOther("ftruncate")) return -1;
    return NEXT(int, "ftruncate64", (int, off_t))(fd, length);
}
