#include "lists/CharList.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "text/Gbk.h"

namespace orvane::core {

namespace {
constexpr std::size_t kLongestLine = 4096;
}

std::optional<std::vector<std::string>> readCharList(const std::string& programDir, int lines) {
    const std::string path = programDir + "/CharList.txt";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines));
    std::string line;
    // However the file is made, no more is read than the wanted lines could take.
    std::size_t budget = static_cast<std::size_t>(lines) * (kLongestLine + 2);
    for (int c; static_cast<int>(out.size()) < lines && budget-- > 0 && (c = std::fgetc(f.get())) != EOF;) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(gbkToUtf8(line));
            line.clear();
        } else if (line.size() < kLongestLine) {
            line.push_back(static_cast<char>(c));
        }
    }
    if (static_cast<int>(out.size()) < lines && !line.empty()) {
        if (line.back() == '\r') line.pop_back();
        out.push_back(gbkToUtf8(line));
    }
    out.resize(static_cast<std::size_t>(lines));
    return out;
}

}  // namespace orvane::core
