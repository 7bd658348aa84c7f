/*
 * Reads leading lines of a text file through LineReader, stopping at the wanted count or the end
 * of the file, then pads to that count.
 */
#include "core/lists/CharList.h"

#include "core/text/LineReader.h"

namespace orvane::core {

// `lines` must not be negative: converted to size_t, -1 would become a huge count.
std::optional<std::vector<std::string>> readCharList(const std::string& programDir, int lines) {
    auto reader = LineReader::open(programDir + "/CharList.txt",
                                   LineReader::budgetFor(static_cast<std::size_t>(lines)));
    if (!reader) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines));
    // Nothing after the last wanted line is read.
    while (static_cast<int>(out.size()) < lines) {
        auto line = reader->next();
        if (!line) break;
        out.push_back(std::move(*line));
    }
    out.resize(static_cast<std::size_t>(lines));
    return out;
}

}  // namespace orvane::core
