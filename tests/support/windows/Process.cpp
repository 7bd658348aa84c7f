/*
 * Runs a program with redirected standard streams and returns its output, error text, exit code
 * and peak memory. A second thread empties the error pipe while the calling thread empties the
 * output pipe, so the child cannot block on a full one. The process is waited for only after both
 * pipes have ended.
 */
#include "support/Process.h"

// clang-format off
#include <windows.h>  // before psapi.h, which needs its types
#include <psapi.h>
// clang-format on

#include <thread>

#include "support/windows/Spawn.h"

namespace orvane::test {
namespace {

void drain(HANDLE from, std::string& into) {
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& input) {
    HANDLE out[2], err[2];
    makePipe(out, 1);
    makePipe(err, 1);
    // The child reads the file, or nothing: an empty pipe whose writing end is closed.
    HANDLE in[2];
    makePipe(in, 0);
    ::CloseHandle(in[1]);
    if (!input.empty()) {
        ::CloseHandle(in[0]);
        // The child gets this handle by inheritance, so it has to be created inheritable.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const std::wstring wide(input.begin(), input.end());  // test paths are ASCII
        in[0] = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // The ends given to the child are closed here right after the start: while this process kept a
    // writing end open, drain would never see the end of the pipe.
    const PROCESS_INFORMATION pi = spawn(argv, env, in[0], out[1], err[1]);
    ::CloseHandle(in[0]);
    ::CloseHandle(out[1]);
    ::CloseHandle(err[1]);

    ProcessResult result;
    std::thread errors(drain, err[0], std::ref(result.err));
    drain(out[0], result.out);
    errors.join();
    ::CloseHandle(out[0]);
    ::CloseHandle(err[0]);

    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    // The process handle stays usable after the exit, so the peak can be read once it is final.
    PROCESS_MEMORY_COUNTERS memory{};
    if (::GetProcessMemoryInfo(pi.hProcess, &memory, sizeof memory))
        result.maxRssKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    result.status = static_cast<int>(code);
    return result;
}

}  // namespace orvane::test
