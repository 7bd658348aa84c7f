#include "core/text/LocationIni.h"

#include <algorithm>
#include <cstdio>

#include "core/platform/Files.h"
#include "core/text/Gbk.h"

namespace orvane::core {
namespace {

// Paths with no code page 936 form are kept as UTF-8 behind a byte-order mark: this reader
// knows the mark, and a reader that expects code page 936 finds no such file rather than the
// wrong one.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string iniPath(const std::string& programDir) {
    return programDir.empty() ? kLocationIniName : programDir + "/" + kLocationIniName;
}

// Location.ini holds one path: a file far longer than any path is no Location.ini of ours.
constexpr std::size_t kLongestIni = 128 * 1024;

// A regular file only, opened without waiting (a pipe put there cannot hang the editor's start
// or its exit), and never more read than a path can take.
std::optional<std::string> readBytes(const std::string& path) {
    platform::OpenOptions options;
    options.regularOnly = true;
    auto file = platform::File::open(path, options);
    if (!file) return std::nullopt;
    std::string bytes(std::min<std::uint64_t>(file->size().value_or(0), kLongestIni), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const auto n = file->readSome(got, bytes.data() + got, bytes.size() - got);
        if (!n || *n == 0) break;
        got += *n;
    }
    bytes.resize(got);
    return bytes;
}

bool writeBytes(const std::string& path, std::string_view bytes) {
    platform::OpenOptions options;
    options.access = platform::Access::Write;
    options.disposition = platform::Disposition::Replace;
    options.regularOnly = true;
    auto file = platform::File::open(path, options);
    return file && file->writeAt(0, bytes.data(), bytes.size()) && file->close();
}

}  // namespace

std::optional<std::string> readLocationIni(const std::string& programDir) {
    const auto bytes = readBytes(iniPath(programDir));
    if (!bytes) return std::nullopt;
    if (bytes->starts_with(kUtf8Mark)) {
        const std::string text = bytes->substr(kUtf8Mark.size());
        return text.substr(0, text.find_first_of("\r\n"));
    }
    const auto lines = splitGbkLines(*bytes);
    return lines.empty() ? std::string() : lines.front();
}

bool writeLocationIni(const std::string& programDir, const std::string& imagePath) {
    if (const auto gbk = utf8ToGbk(imagePath)) return writeBytes(iniPath(programDir), *gbk);
    return writeBytes(iniPath(programDir), std::string(kUtf8Mark) + imagePath);
}

}  // namespace orvane::core
