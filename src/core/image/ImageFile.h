#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/platform/Files.h"

namespace orvane::core {

namespace journal {
class Edit;
class Rollback;
}  // namespace journal
struct DemoWriter;

enum class OpenMode { Read, Write, ReadWrite };

// Why an open failed: a missing file and a file another program holds are told apart only
// for the command line; the editor shows one message for both.
enum class OpenError { None, Missing, Locked, NotRegular, Other };

// One open–position–transfer–close cycle on the disc image. The file is opened exclusively and
// closed when the object dies, so nothing of the image stays open between operations: on POSIX
// systems with both kinds of advisory lock (`flock` and an open-file-description `fcntl` lock),
// on Windows with share mode 0. Positions are 64-bit byte offsets from the start of the file.
class ImageFile {
public:
    // Opens an existing file; never creates one. Returns nothing when the path is empty, the file
    // is missing or unreadable, or another process holds the image; `error` then says which.
    static std::optional<ImageFile> open(const std::string& path, OpenMode mode,
                                         OpenError* error = nullptr);

    ImageFile(ImageFile&& other) noexcept = default;
    ImageFile& operator=(ImageFile&& other) noexcept = default;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Reads out.size() bytes at `position`. Whatever lies past the end of the file, or could not
    // be read, is filled with zeros. Returns false when fewer bytes than asked came from the file.
    bool read(std::uint64_t position, std::span<std::uint8_t> out);

    // Only the journal's Edit (and the maker of a new demo image) may write: every change of an
    // image is journaled, so that it can be undone.
    class WriteKey {
        WriteKey() = default;
        friend class journal::Edit;
        friend class journal::Rollback;
        friend struct DemoWriter;
    };

    // Writes all of `data` at `position`. Returns false when the write failed or came up short;
    // errorString() then says why, and `written` (when given) how many bytes did go out.
    bool write(std::uint64_t position, std::span<const std::uint8_t> data, WriteKey,
               std::size_t* written = nullptr);

    // The path the image was opened with.
    const std::string& path() const { return m_path; }
    // Whether the path still names the file opened: false when another file has been put in
    // its place since (which must then not be written under this one's journal).
    bool isAtPath() const { return m_file.isAt(m_path); }

    // Forces what was written to the disk. Returns false (errorString() says why) on failure.
    bool sync();
    // Closes the file now and reports whether that went well; the object is then unusable.
    bool close();

    // Size of the file in bytes, or nothing when it cannot be asked.
    std::optional<std::uint64_t> size() const;

    const std::string& errorString() const { return m_error; }

private:
    ImageFile(platform::File file, std::string path)
        : m_file(std::move(file)), m_path(std::move(path)) {}
    platform::File m_file;
    std::string m_path;
    std::string m_error;
};

}  // namespace orvane::core
