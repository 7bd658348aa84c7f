#include "core/platform/Process.h"

// clang-format off
#include <windows.h>  // before the other system headers, which need its types
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "core/platform/windows/Wide.h"

namespace orvane::core::platform {

std::vector<std::string> commandLine(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

std::string environment(const char* name) {
    const wchar_t* value = ::_wgetenv(widen(name).c_str());
    return value ? narrow(value) : "";
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    ::localtime_s(&local, &t);
    return local;
}

bool isTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)); }

bool isWideConsole(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

bool writeText(std::FILE* stream, std::string_view text) {
    if (!isWideConsole(stream))
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // What went out through the C stream before stays before this text.
    std::fflush(stream);
    const std::wstring wide = widen(std::string(text));
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD written = 0;
    return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
}

void prepareConsole() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    // What the program prints is UTF-8; a console shows it as such.
    ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace orvane::core::platform
