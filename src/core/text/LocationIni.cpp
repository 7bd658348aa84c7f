#include "text/LocationIni.h"

#include "text/Gbk.h"

namespace orvane::core {
namespace {
std::string iniPath(const std::string& programDir) {
    return programDir.empty() ? kLocationIniName : programDir + "/" + kLocationIniName;
}
}  // namespace

std::optional<std::string> readLocationIni(const std::string& programDir) {
    const auto lines = readGbkLines(iniPath(programDir));
    if (!lines) return std::nullopt;
    return lines->empty() ? std::string() : lines->front();
}

bool writeLocationIni(const std::string& programDir, const std::string& imagePath) {
    return writeGbkText(iniPath(programDir), imagePath);
}

}  // namespace orvane::core
