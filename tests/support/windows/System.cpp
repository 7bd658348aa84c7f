/*
 * Gives the tests their Windows helpers for files, environment and size limits, widening paths
 * before Win32 and std::filesystem calls and reporting failed directory creation or size queries
 * by exception.
 */
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/platform/windows/Wide.h"
#include "support/TestImage.h"

namespace orvane::test {

using orvane::core::platform::widen;

void makeSpecialFile(const std::string& path) {
    if (!::CreateDirectoryW(widen(path).c_str(), nullptr))
        throw std::runtime_error("CreateDirectory " + path);
}

// Only ASCII letters are raised; other bytes pass unchanged. "a/b" gives "a\b" and "A/B".
std::vector<std::string> otherSpellings(const std::string& path) {
    std::string backslashed = path, upper = path;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return {backslashed, upper};
}

std::string nullDevice() { return "NUL"; }

std::optional<std::uint64_t> allocatedBytes(const std::string& path) {
    // Wine's ntdll exports wine_get_version, so a run under Wine gets no answer instead of a
    // figure.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return std::nullopt;
    DWORD high = 0;
    const DWORD low = ::GetCompressedFileSizeW(widen(path).c_str(), &high);
    // INVALID_FILE_SIZE can also be the low half of a real size, so the last error decides.
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR)
        throw std::runtime_error("GetCompressedFileSize " + path);
    return (std::uint64_t{high} << 32) | low;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRuns(const std::string& path) {
    // Read whole: the holes of a sparse file are not asked for.
    const std::uint64_t size = std::filesystem::file_size(std::filesystem::path(widen(path)));
    if (size == 0) return {};
    return {{0, size}};
}

// An empty value makes _wputenv_s remove the variable, so null and "" both unset it.
void setEnvironment(const char* name, const char* value) {
    ::_wputenv_s(widen(name).c_str(), value ? widen(value).c_str() : L"");
}

bool FileSizeLimit::available() { return false; }

std::vector<std::string> FileSizeLimit::commandPrefix(std::uint64_t) {
    throw std::logic_error("no file size limit on Windows");
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {
    throw std::logic_error("no file size limit on Windows");
}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace orvane::test
