/*
 * Reads bytes one by one against a budget shared by all lines, converting each finished line to
 * UTF-8.
 */
#include "core/text/LineReader.h"

#include "core/platform/Files.h"
#include "core/text/Gbk.h"

namespace orvane::core {

std::optional<LineReader> LineReader::open(const std::string& path, std::size_t budget) {
    if (!platform::inspect(path).regular) return std::nullopt;
    FILE* f = platform::openStream(path, "rb");
    if (!f) return std::nullopt;
    return LineReader(f, budget);
}

std::optional<std::string> LineReader::next() {
    std::string line;
    bool any = false;
    for (int c; m_budget > 0 && (c = std::getc(m_file.get())) != EOF;) {
        --m_budget;
        any = true;
        if (c == '\n') break;
        // Bytes past the limit are still read and dropped, so the next call starts on the next
        // line.
        if (line.size() < kLongestLine) line.push_back(static_cast<char>(c));
    }
    // Tells the end from an empty line, whose LF was read.
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return gbkToUtf8(line);
}

}  // namespace orvane::core
