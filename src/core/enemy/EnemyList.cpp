/*
 * Turns EnemyList.txt into sections, one per chapter heading, whose entries sit in a single list
 * cut into groups by groupStarts. parseSection alone knows the format below a heading and takes
 * its lines from a callback: readEnemySection feeds it straight from the file for one chapter,
 * readEnemySections from lines held in memory for many. locate and entryAt then convert between an
 * entry's index and its group and place.
 */
#include "core/enemy/EnemyList.h"

#include <algorithm>
#include <array>

#include "core/files/OutputFile.h"
#include "core/platform/Files.h"
#include "core/text/LineReader.h"

namespace orvane::core {

using namespace enemylist;

std::optional<std::pair<int, int>> EnemySection::locate(int entry) const {
    // Group g covers groupStarts[g] up to, but not including, groupStarts[g + 1]. With starts 0,
    // 3, 3, 5, entry 4 is group 2, place 1; the empty group 1 matches nothing.
    for (int g = groups() - 1; g >= 0; --g) {
        const auto at = static_cast<std::size_t>(g);
        if (entry >= groupStarts[at] && entry < groupStarts[at + 1])
            return std::pair{g, entry - groupStarts[at]};
    }
    return std::nullopt;
}

std::optional<int> EnemySection::entryAt(int group, int place) const {
    if (group < 0 || group >= groups() || place < 0) return std::nullopt;
    const int entry = groupStarts[static_cast<std::size_t>(group)] + place;
    // Without this a place past the group's end would name an entry of a later group.
    if (entry >= groupStarts[static_cast<std::size_t>(group) + 1]) return std::nullopt;
    return entry;
}

namespace {

// The section that follows the heading, from lines given one at a time by `next` (nothing at the
// end of the file).
template <class Next>
EnemySection parseSection(Next next) {
    EnemySection section;
    // One count per marker kind, kept across groups: the lines ////, A, /////, B, ////, C give
    // 1-A, 1-B, 2-C.
    std::array<int, 3> counters{};
    int series = -1;  // no marker yet: names here belong to no group
    auto startGroup = [&section] {
        section.groupStarts.push_back(static_cast<int>(section.entries.size()));
    };
    for (int n = 0; n < kLineLimit; ++n) {
        const std::optional<std::string> line = next();
        if (!line || *line == "////////") break;
        const int marker = *line == "////" ? 0 : *line == "/////" ? 1 : *line == "//////" ? 2 : -1;
        if (marker >= 0) {
            if (static_cast<int>(section.groupStarts.size()) == kMaxGroups)
                break;  // the rest is ignored
            startGroup();
            series = marker;
            continue;
        }
        if (series < 0) continue;
        const int number = ++counters[static_cast<std::size_t>(series)];
        section.entries.push_back(std::to_string(number) + "-" + *line);
    }
    // This closing start lets the last group be measured like the others; a section without
    // markers keeps groupStarts empty.
    if (!section.groupStarts.empty()) startGroup();  // the end of the last group
    return section;
}

}  // namespace

std::optional<EnemySection> readEnemySection(const std::string& programDir,
                                             const std::string& chapter) {
    auto reader =
        LineReader::open(programDir + "/EnemyList.txt", LineReader::budgetFor(2 * kLineLimit));
    if (!reader) return std::nullopt;
    bool found = false;
    for (int n = 0; n < kLineLimit && !found; ++n) {
        const auto line = reader->next();
        if (!line) return std::nullopt;
        found = *line == chapter;
    }
    if (!found) return std::nullopt;
    // The reader now stands just past the heading, so the section's first line comes next.
    return parseSection([&reader] { return reader->next(); });
}

std::vector<std::optional<EnemySection>> readEnemySections(const std::string& programDir,
                                                           const std::vector<std::string>& chapters,
                                                           std::string* problem) {
    std::vector<std::optional<EnemySection>> sections(chapters.size());
    const std::string path = programDir + "/EnemyList.txt";
    auto reader = LineReader::open(path, LineReader::budgetFor(2 * kLineLimit));
    const auto unreadable = [&](platform::Failure why) {
        if (problem) *problem = fileProblem(path, why);
    };
    if (!reader) {
        const platform::PathInfo info = platform::inspect(path);
        // A missing file is no problem to report: the sections just stay empty.
        if (info.failure != platform::Failure::Missing)
            unreadable(info.failure == platform::Failure::None && !info.regular
                           ? platform::Failure::NotRegular
                           : platform::Failure::Other);
        return sections;
    }
    // Every line a section can reach, read once: a heading among the first kLineLimit lines and
    // kLineLimit lines after it.
    std::vector<std::string> lines;
    for (int n = 0; n < 2 * kLineLimit; ++n) {
        auto line = reader->next();
        if (!line) break;
        lines.push_back(std::move(*line));
    }
    // Lines read before the failure are still parsed, so sections and a problem can come back
    // together.
    if (reader->failed()) unreadable(platform::Failure::Other);
    const std::size_t headings = std::min<std::size_t>(lines.size(), kLineLimit);
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        // The search starts from the top for each chapter, so their order in the file does not
        // matter, and the first of two equal headings counts.
        const auto heading = std::find(
            lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(headings), chapters[c]);
        if (heading == lines.begin() + static_cast<std::ptrdiff_t>(headings)) continue;
        auto at = heading + 1;
        sections[c] = parseSection([&]() -> std::optional<std::string> {
            if (at == lines.end()) return std::nullopt;
            return *at++;
        });
    }
    return sections;
}

}  // namespace orvane::core
