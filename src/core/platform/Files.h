#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The operating system's files, seen the same way on every system the core is built for. Paths
// are UTF-8 everywhere in the program; where the system wants another form (wide paths on
// Windows) they are converted here. The build chooses one implementation of this header.
namespace orvane::core::platform {

// Why something failed, as far as the program tells causes apart.
enum class Failure { None, Missing, Exists, Locked, NotRegular, Other };

enum class Access { Read, Write, ReadWrite };

enum class Disposition {
    Existing,      // the file must be there
    OpenOrCreate,  // made when missing
    CreateNew,     // made, and refused (Failure::Exists) when already there
    Replace,       // made when missing, emptied when there
};

struct OpenOptions {
    Access access = Access::Read;
    Disposition disposition = Disposition::Existing;
    // Nobody else may have the file open while this handle lives, and the open is refused
    // (Failure::Locked) while somebody does.
    bool exclusive = false;
    // Anything but a regular file (a directory, a pipe, a device) is refused with
    // Failure::NotRegular, and opening never waits for a pipe's other end.
    bool regularOnly = false;
    // A symbolic link at the path is refused (Failure::NotRegular) instead of followed: a file
    // the program keeps for itself is never another file a link points to.
    bool noFollow = false;
};

// An open file, closed when the object dies. Positions are 64-bit byte offsets.
class File {
public:
    static std::optional<File> open(const std::string& path, const OpenOptions& options,
                                    Failure* why = nullptr, std::string* message = nullptr);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // One read of up to `count` bytes at `position`: how many came (0 at the end of the file),
    // or nothing on an error.
    std::optional<std::size_t> readSome(std::uint64_t position, void* into, std::size_t count);
    // Reads exactly `count` bytes at `position`; false when fewer could be read.
    bool readExactly(std::uint64_t position, void* into, std::size_t count);
    // Writes all `count` bytes at `position`; false (error() says why) on a failed or short
    // write, `written` (when given) then holds how many went out.
    bool writeAt(std::uint64_t position, const void* data, std::size_t count,
                 std::size_t* written = nullptr);
    // Sets the file's length; a file made longer reads as zeros there and, where the file system
    // can, takes no room for them.
    bool resize(std::uint64_t size);
    // Forces what was written to the disk.
    bool sync();
    // Closes now and says whether that went well; the object is then unusable.
    bool close();
    std::optional<std::uint64_t> size() const;
    // Whether `path` still names this open file: false when another file has been put in its
    // place (renamed over it) or nothing is there any more.
    bool isAt(const std::string& path) const;

    const std::string& error() const { return m_error; }

private:
    explicit File(std::intptr_t handle) : m_handle(handle) {}
    // One write of up to `count` bytes at `position`: how many went out, nothing on an error.
    std::optional<std::size_t> writeSome(std::uint64_t position, const void* data,
                                         std::size_t count);
    void setError();
    std::intptr_t m_handle;
    std::string m_error;
};

struct PathInfo {
    Failure failure = Failure::None;  // Missing when there is nothing at the path
    bool regular = false;
    bool directory = false;
    std::uint64_t size = 0;
};
PathInfo inspect(const std::string& path);

// Whether both paths name one file (through links too); false when either is missing.
bool sameFile(const std::string& a, const std::string& b);

// Makes the directory; true when it is there afterwards. `message` says why not.
bool makeDirectory(const std::string& path, std::string* message = nullptr);

// The full path of `path` with links resolved where the system has them; `path` itself when it
// cannot be resolved.
std::string absolutePath(const std::string& path);

// Whether `c` separates directories in a path ('/', and on Windows the backslash too).
bool isSeparator(char c);
// Where the last directory separator of `path` is (npos when none).
inline std::size_t lastSeparator(const std::string& path) {
    for (std::size_t i = path.size(); i-- > 0;)
        if (isSeparator(path[i])) return i;
    return std::string::npos;
}

// Puts `from` in the place of `to` in one step, replacing what was there.
bool replaceFile(const std::string& from, const std::string& to);

// Removes a file; true when it is gone afterwards (also when it never was there).
bool removeFile(const std::string& path);

// Makes a new name in `dir` reach the disk.
void syncDirectory(const std::string& dir);

// A C stream on the file, as std::fopen would give.
std::FILE* openStream(const std::string& path, const char* mode);

// Whether `path` names the system's null device ("/dev/null", "NUL"): written to, it keeps
// nothing and harms nothing.
bool isNullDevice(const std::string& path);

// The directory of the running executable; empty when it cannot be found.
std::string executableDirectory();

// This process's number, for names of private files.
unsigned long processId();

// Whether a process with the number `id` is running (taken to be so when that cannot be told).
bool processRunning(unsigned long id);

// The names in the directory `dir` ("." when empty), without "." and ".."; none when it
// cannot be read.
std::vector<std::string> namesIn(const std::string& dir);

}  // namespace orvane::core::platform
