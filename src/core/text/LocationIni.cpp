#include "text/LocationIni.h"

#include <cstdio>
#include <memory>

#include "platform/Files.h"
#include "text/Gbk.h"

namespace orvane::core {
namespace {

// Paths with no code page 936 form are kept as UTF-8 behind a byte-order mark: this reader
// knows the mark, and a reader that expects code page 936 finds no such file rather than the
// wrong one.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string iniPath(const std::string& programDir) {
    return programDir.empty() ? kLocationIniName : programDir + "/" + kLocationIniName;
}

bool writeBytes(const std::string& path, std::string_view bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(platform::openStream(path, "wb"), &std::fclose);
    if (!f) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
    return std::fclose(f.release()) == 0;
}

}  // namespace

std::optional<std::string> readLocationIni(const std::string& programDir) {
    const auto bytes = readFileBytes(iniPath(programDir));
    if (!bytes) return std::nullopt;
    if (bytes->starts_with(kUtf8Mark)) {
        const std::string text = bytes->substr(kUtf8Mark.size());
        return text.substr(0, text.find_first_of("\r\n"));
    }
    const auto lines = splitGbkLines(*bytes);
    return lines.empty() ? std::string() : lines.front();
}

bool writeLocationIni(const std::string& programDir, const std::string& imagePath) {
    if (utf8ToGbk(imagePath)) return writeGbkText(iniPath(programDir), imagePath);
    return writeBytes(iniPath(programDir), std::string(kUtf8Mark) + imagePath);
}

}  // namespace orvane::core
