#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::core {

// EnemyList.txt of the program directory (code page 936): for each chapter a heading line equal
// to the chapter's name, then groups of names, each after a marker line ("////", "/////",
// "//////" number the names in series 0, 1, 2), and the end line "////////". Group g lists the
// units of the chapter's block g, in the order of their unit tags.
namespace enemylist {
inline constexpr int kMaxGroups = 13;
inline constexpr int kLineLimit = 9'999;  // lines looked at for the heading, and after it
}  // namespace enemylist

struct EnemySection {
    std::vector<std::string> entries;  // "1-name": the number in its series, a hyphen, the name
    std::vector<int> groupStarts;      // first entry of each group, then the entry count

    int groups() const {
        return groupStarts.empty() ? 0 : static_cast<int>(groupStarts.size()) - 1;
    }
    // The group of entry `e` and its place in it; nothing for an entry outside every group.
    std::optional<std::pair<int, int>> locate(int entry) const;
    // The entry at `place` in group `group`: the list entry of a unit found in the image;
    // nothing where the section lists no such entry.
    std::optional<int> entryAt(int group, int place) const;
};

// The chapter's section, or nothing when the file or the heading is missing. The heading must
// match exactly (a trailing space does not). A section of more than 13 groups keeps its first
// 13; name lines before the first marker belong to no group and are not listed; a section that
// runs to the end of the file without its end line ends there.
std::optional<EnemySection> readEnemySection(const std::string& programDir,
                                             const std::string& chapter);

// The sections of all `chapters` from one read of the file, each as readEnemySection gives it.
// `problem`, where given, names the file when it is there but could not be read (not a regular
// file, no access, a read error): the sections are then missing or incomplete. A missing file
// is no problem: it names no unit.
std::vector<std::optional<EnemySection>> readEnemySections(const std::string& programDir,
                                                           const std::vector<std::string>& chapters,
                                                           std::string* problem = nullptr);

}  // namespace orvane::core
