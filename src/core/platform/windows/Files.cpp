#include "core/platform/Files.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <utility>

#include "core/platform/windows/Wide.h"

namespace orvane::core::platform {
namespace {

HANDLE handleOf(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
const std::intptr_t kClosed = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

Failure failureOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return Failure::Missing;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return Failure::Exists;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return Failure::Locked;
        default:
            return Failure::Other;
    }
}

// The wide path the file functions get. Paths of MAX_PATH characters or more are taken only in
// their long form ("\\?\C:\..." or "\\?\UNC\server\..."), which skips the system's
// clean-up of the path: so it is made full and clean first.
std::wstring systemPath(const std::string& path) {
    std::wstring wide = widen(path);
    if (wide.size() < 240 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return wide;
    full.resize(got);
    if (full.rfind(L"\\\\.\\", 0) == 0) return wide;  // a device path is left as given
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestTransfer = 1u << 30;

OVERLAPPED at(std::uint64_t position) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(position);
    o.OffsetHigh = static_cast<DWORD>(position >> 32);
    return o;
}

// A handle that only asks about a file (no reading or writing), so that it is had even while
// another program holds the file with share mode 0.
HANDLE queryHandle(const std::string& path) {
    return ::CreateFileW(systemPath(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::optional<File> File::open(const std::string& path, const OpenOptions& options, Failure* why,
                               std::string* message) {
    auto fail = [&](Failure f, DWORD error) {
        if (why) *why = f;
        if (message) *message = errorText(error);
        return std::optional<File>{};
    };
    if (why) *why = Failure::None;
    if (path.empty()) return fail(Failure::Missing, ERROR_FILE_NOT_FOUND);

    const DWORD access = options.access == Access::Read    ? GENERIC_READ
                         : options.access == Access::Write ? GENERIC_WRITE
                                                           : GENERIC_READ | GENERIC_WRITE;
    // Share mode 0 is the exclusive access: no other open of the file while this one lives.
    const DWORD share =
        options.exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD disposition = options.disposition == Disposition::Existing       ? OPEN_EXISTING
                              : options.disposition == Disposition::OpenOrCreate ? OPEN_ALWAYS
                              : options.disposition == Disposition::CreateNew    ? CREATE_NEW
                                                                                 : CREATE_ALWAYS;
    const HANDLE h = ::CreateFileW(
        systemPath(path).c_str(), access, share, nullptr, disposition,
        FILE_ATTRIBUTE_NORMAL | (options.noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A directory opened as a file is refused with "access denied"; say what it is.
        if (error == ERROR_ACCESS_DENIED && options.regularOnly) {
            const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return fail(Failure::NotRegular, error);
        }
        return fail(failureOf(error), error);
    }
    File file(reinterpret_cast<std::intptr_t>(h));
    // Pipes and devices (a named pipe, CON, NUL) are no files to read data from.
    if (options.regularOnly && ::GetFileType(h) != FILE_TYPE_DISK)
        return fail(Failure::NotRegular, ERROR_BAD_FILE_TYPE);
    // Opened as itself, a link (a reparse point) is refused before anything is read or written.
    BY_HANDLE_FILE_INFORMATION info{};
    if (options.noFollow && ::GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return fail(Failure::NotRegular, ERROR_BAD_FILE_TYPE);
    return file;
}

File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kClosed)), m_error(std::move(other.m_error)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_handle != kClosed) ::CloseHandle(handleOf(m_handle));
        m_handle = std::exchange(other.m_handle, kClosed);
        m_error = std::move(other.m_error);
    }
    return *this;
}

File::~File() {
    if (m_handle != kClosed) ::CloseHandle(handleOf(m_handle));
}

void File::setError() { m_error = errorText(::GetLastError()); }

std::optional<std::size_t> File::readSome(std::uint64_t position, void* into, std::size_t count) {
    OVERLAPPED o = at(position);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(count, kLargestTransfer));
    if (::ReadFile(handleOf(m_handle), into, want, &got, &o)) return got;
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    setError();
    return std::nullopt;
}

std::optional<std::size_t> File::writeSome(std::uint64_t position, const void* data,
                                           std::size_t count) {
    OVERLAPPED o = at(position);
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min(count, kLargestTransfer));
    if (::WriteFile(handleOf(m_handle), data, want, &put, &o)) return put;
    setError();
    return std::nullopt;
}

bool File::resize(std::uint64_t size) {
    // A file made longer is made sparse where the file system can: only the bytes written
    // take room. Where it cannot, the file is merely allocated.
    if (size > this->size().value_or(0)) {
        DWORD returned = 0;
        ::DeviceIoControl(handleOf(m_handle), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned,
                          nullptr);
    }
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (::SetFileInformationByHandle(handleOf(m_handle), FileEndOfFileInfo, &end, sizeof end))
        return true;
    setError();
    return false;
}

bool File::sync() {
    if (::FlushFileBuffers(handleOf(m_handle))) return true;
    setError();
    return false;
}

bool File::close() {
    const HANDLE h = handleOf(std::exchange(m_handle, kClosed));
    if (h == INVALID_HANDLE_VALUE || ::CloseHandle(h)) return true;
    setError();
    return false;
}

std::optional<std::uint64_t> File::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(m_handle), &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::isAt(const std::string& path) const {
    BY_HANDLE_FILE_INFORMATION open{}, named{};
    if (!::GetFileInformationByHandle(handleOf(m_handle), &open)) return false;
    const HANDLE h = queryHandle(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool got = ::GetFileInformationByHandle(h, &named);
    ::CloseHandle(h);
    return got && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

PathInfo inspect(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) {
        const Failure f = failureOf(::GetLastError());
        if (f == Failure::Missing) return {f};
        // A device (NUL, CON) has no attributes to give but opens; a file held with share mode
        // 0 opens for a question too. Either way something is there.
        const HANDLE h = queryHandle(path);
        if (h == INVALID_HANDLE_VALUE) return {f};
        const bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
        LARGE_INTEGER size{};
        if (disk) ::GetFileSizeEx(h, &size);
        ::CloseHandle(h);
        return {Failure::None, disk, false, static_cast<std::uint64_t>(size.QuadPart)};
    }
    const bool directory = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool device = data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE;
    return {Failure::None, !directory && !device, directory,
            (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
}

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    const HANDLE ha = queryHandle(a);
    if (ha == INVALID_HANDLE_VALUE) return false;
    const bool gotA = ::GetFileInformationByHandle(ha, &ia);
    ::CloseHandle(ha);
    const HANDLE hb = queryHandle(b);
    if (hb == INVALID_HANDLE_VALUE) return false;
    const bool gotB = ::GetFileInformationByHandle(hb, &ib);
    ::CloseHandle(hb);
    return gotA && gotB && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool makeDirectory(const std::string& path, std::string* message) {
    if (::CreateDirectoryW(systemPath(path).c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return true;
    }
    if (message) *message = errorText(error);
    return false;
}

std::string absolutePath(const std::string& path) {
    // The final path of an existing file resolves links as realpath does.
    const HANDLE h = queryHandle(path);
    if (h != INVALID_HANDLE_VALUE) {
        wchar_t buffer[32768];
        const DWORD n = ::GetFinalPathNameByHandleW(h, buffer, 32768, FILE_NAME_NORMALIZED);
        ::CloseHandle(h);
        if (n > 0 && n < 32768) {
            std::wstring full(buffer, n);
            // "\\?\C:\..." for a drive, "\\?\UNC\server\..." for a share.
            if (full.rfind(L"\\\\?\\UNC\\", 0) == 0)
                full = L"\\\\" + full.substr(8);
            else if (full.rfind(L"\\\\?\\", 0) == 0)
                full = full.substr(4);
            return narrow(full);
        }
    }
    wchar_t buffer[32768];
    const DWORD n = ::GetFullPathNameW(widen(path).c_str(), 32768, buffer, nullptr);
    return n > 0 && n < 32768 ? narrow(std::wstring(buffer, n)) : path;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool replaceFile(const std::string& from, const std::string& to) {
    // A target another process is replacing or reading at this moment refuses for a moment:
    // tried again a few times before it counts as a failure.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
        ::Sleep(20);
    }
    return false;
}

bool removeFile(const std::string& path) {
    if (::DeleteFileW(systemPath(path).c_str())) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// NTFS journals its names itself; a directory handle cannot be flushed without rights that a
// user does not have.
void syncDirectory(const std::string&) {}

bool isNullDevice(const std::string& path) {
    std::string name = path;
    for (const char* prefix : {"\\\\.\\", "//./"}) {
        if (name.rfind(prefix, 0) == 0) name = name.substr(4);
    }
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return name == "NUL";
}

std::FILE* openStream(const std::string& path, const char* mode) {
    return ::_wfopen(systemPath(path).c_str(), widen(mode).c_str());
}

std::string executableDirectory() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), 32768);
    if (n == 0 || n >= 32768) return {};
    const std::string exe = narrow(std::wstring_view(buffer.data(), n));
    const std::size_t slash = lastSeparator(exe);
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

unsigned long processId() { return ::GetCurrentProcessId(); }

bool processRunning(unsigned long id) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    // One that exists but cannot be looked into is still running.
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const std::string base = dir.empty() ? std::string(".") : dir;
    const std::string pattern = base + (isSeparator(base.back()) ? "*" : "\\*");
    HANDLE search = ::FindFirstFileW(systemPath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

}  // namespace orvane::core::platform
