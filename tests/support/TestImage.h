#pragma once

#include <cstdint>
#include <span>
#include <string>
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

// Another process holding the exclusive lock on a file, as a second running editor would
// (`flock`), or another program that locks with fcntl (a classic POSIX write lock), until this
// object dies.
class ForeignLock {
public:
    enum Kind { Flock, Posix };
    explicit ForeignLock(const std::string& path, Kind kind = Flock);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
    int m_pid = -1;
    int m_releaseFd = -1;
};

// Whole file as bytes (empty when missing); whether a file exists.
std::string readAll(const std::string& path);
std::string readRange(const std::string& path, std::uint64_t offset, std::size_t count);
void writeAll(const std::string& path, const std::string& bytes);
// Overwrites bytes in place, as another program editing the image would.
void writeRange(const std::string& path, std::uint64_t offset, const std::string& bytes);
bool exists(const std::string& path);

}  // namespace orvane::test
