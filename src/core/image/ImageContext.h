#pragma once

#include <cstdint>
#include <string>

namespace orvane::core {

enum class SizeVerdict {
    Unopenable,  // missing, empty path or held by another process: the check stays silent
    Small,       // 1,079,601,152 bytes, base 0
    Large,       // 4,321,804,288 bytes, base 0xC0000000
    WrongSize,   // any other size: the user is warned, the base stays as it was
};

// What the whole editor shares about the disc image. One object lives as long as the main
// window; the pages receive a reference to it.
class ImageContext {
public:
    const std::string& imagePath() const { return m_imagePath; }
    const std::string& programDir() const { return m_programDir; }
    std::uint64_t baseOffset() const { return m_baseOffset; }

    void setImagePath(const std::string& path) { m_imagePath = path; }
    void setProgramDir(const std::string& dir) { m_programDir = dir; }

    // Opens the image, reads its size and sets the base offset for the two accepted sizes.
    SizeVerdict checkSize();

private:
    std::string m_imagePath;
    std::string m_programDir;
    std::uint64_t m_baseOffset = 0;
};

// Size verdict of the file at `path` without changing any shared state; `size` receives the
// size when the file could be opened.
SizeVerdict checkImageSize(const std::string& path, std::uint64_t* size = nullptr);

}  // namespace orvane::core
