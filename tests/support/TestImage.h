#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

// A fresh directory under the system's temp dir, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A sparse disc image of an exact size in its own temp dir: made in milliseconds, holding only
// the bytes a test puts into it.
class TestImage {
public:
    static constexpr std::uint64_t kSmall = 1'079'601'152;
    static constexpr std::uint64_t kLarge = 4'321'804'288;

    explicit TestImage(std::uint64_t size = kSmall, const std::string& name = "image.iso");

    const std::string& path() const { return m_path; }
    const TempDir& dir() const { return m_dir; }

    void put(std::uint64_t position, std::span<const std::uint8_t> bytes) const;
    void put(std::uint64_t position, std::initializer_list<std::uint8_t> bytes) const;
    std::vector<std::uint8_t> get(std::uint64_t position, std::size_t count) const;

private:
    TempDir m_dir;
    std::string m_path;
};

// Makes a sparse file of `size` bytes at `path` (replacing what was there).
void makeSparseFile(const std::string& path, std::uint64_t size);

// Another process holding a file until this object dies: as a second running editor would
// (`Editor`: a `flock` lock; on Windows an open with share mode 0), or as another program would
// (`OtherProgram`: a classic POSIX write lock; on Windows an open that lets others read and
// write but is there all the same).
class ForeignLock {
public:
    enum Kind { Editor, OtherProgram };
    explicit ForeignLock(const std::string& path, Kind kind = Editor);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
    std::intptr_t m_process = -1;  // a pid, or a process handle on Windows
    std::intptr_t m_release = -1;  // the end of the pipe whose closing lets the process go
};

// Something at `path` that is no regular file: a FIFO (whose reader would wait for a writer),
// or on Windows, which has none in its file system, a directory.
void makeSpecialFile(const std::string& path);

// Other ways of naming the existing file at `path` that the system takes for the same file: a
// symbolic link to it, or on Windows the path with backslashes and in upper case.
std::vector<std::string> otherSpellings(const std::string& path);

// The device that swallows writes and reads as empty: /dev/null, on Windows NUL.
std::string nullDevice();

// Bytes a file takes on the disk: less than its size when it is sparse. Nothing where the
// system cannot say: under Wine the file is a Linux file whose blocks Windows calls do not see.
std::optional<std::uint64_t> allocatedBytes(const std::string& path);

// Sets an environment variable of this process, or removes it (`value` null).
void setEnvironment(const char* name, const char* value);

// While this object lives, writing beyond `bytes` from the start of any file fails (EFBIG), as
// on a disk that fills up: the way to make a write fail part-way, root or not. Only where the
// system has such a limit (`available()`), which Windows has not.
class FileSizeLimit {
public:
    static bool available();
    // The same limit for a command run as a process: what to put before its argv.
    static std::vector<std::string> commandPrefix(std::uint64_t bytes);

    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t m_old = 0;
    void (*m_signal)(int) = nullptr;
};

// Whole file as bytes (empty when missing); whether a file exists.
std::string readAll(const std::string& path);
std::string readRange(const std::string& path, std::uint64_t offset, std::size_t count);
void writeAll(const std::string& path, const std::string& bytes);
// Overwrites bytes in place, as another program editing the image would.
void writeRange(const std::string& path, std::uint64_t offset, const std::string& bytes);
bool exists(const std::string& path);

// The runs of a file that may hold data ([from, to) each, in order): of a sparse file its
// data, outside which it reads as zeros; where the system cannot tell, the whole file.
std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRuns(const std::string& path);
// The first byte at which two files differ, every byte compared (a shorter file differs where
// it ends); nothing when they are equal. Fast for sparse images: holes of both are not read.
std::optional<std::uint64_t> differenceBetween(const std::string& a, const std::string& b);

}  // namespace orvane::test
