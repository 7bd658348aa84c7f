#include <stdexcept>

#include "support/TestImage.h"
#include "support/windows/Spawn.h"

namespace orvane::test {

// The holding process is a small program of the tests (HoldFile.cpp): it opens the file, says
// so with one byte, and keeps it open until its input ends.
ForeignLock::ForeignLock(const std::string& path, Kind kind) {
    HANDLE ready[2], release[2];
    makePipe(ready, 1);
    makePipe(release, 0);
    const PROCESS_INFORMATION pi =
        spawn({ORVANE_HOLD_FILE_PATH, kind == Editor ? "exclusive" : "shared", path}, {},
              release[0], ready[1], ready[1]);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(ready[1]);
    ::CloseHandle(release[0]);
    m_process = reinterpret_cast<std::intptr_t>(pi.hProcess);
    m_release = reinterpret_cast<std::intptr_t>(release[1]);
    char ok = 0;
    DWORD n = 0;
    const bool got = ::ReadFile(ready[0], &ok, 1, &n, nullptr) && n == 1 && ok == '1';
    ::CloseHandle(ready[0]);
    if (!got) throw std::runtime_error("ForeignLock: the other process could not open " + path);
}

ForeignLock::~ForeignLock() {
    ::CloseHandle(reinterpret_cast<HANDLE>(m_release));
    const HANDLE process = reinterpret_cast<HANDLE>(m_process);
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
}

}  // namespace orvane::test
