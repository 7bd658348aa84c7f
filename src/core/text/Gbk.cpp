/*
 * Splits GBK text into UTF-8 lines and writes UTF-8 text out as GBK.
 */
#include "core/text/Gbk.h"

#include <cstdio>
#include <memory>

#include "core/platform/Files.h"

namespace orvane::core {

std::vector<std::string> splitGbkLines(std::string_view gbk) {
    std::vector<std::string> lines;
    while (!gbk.empty()) {
        // Safe to search before converting: the second byte of a GBK character is never as low as
        // LF.
        const std::size_t lf = gbk.find('\n');
        std::string_view line = gbk.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(gbkToUtf8(line));
        if (lf == std::string_view::npos) break;
        gbk.remove_prefix(lf + 1);
    }
    return lines;
}

bool writeGbkText(const std::string& path, std::string_view utf8) {
    // Converted before the open, since "wb" empties an existing file.
    const auto gbk = utf8ToGbk(utf8);
    if (!gbk) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(platform::openStream(path, "wb"), &std::fclose);
    if (!f) return false;
    if (std::fwrite(gbk->data(), 1, gbk->size(), f.get()) != gbk->size()) return false;
    // Flushing here lets a failure to write buffered bytes reach the result.
    return std::fflush(f.get()) == 0;
}

}  // namespace orvane::core
