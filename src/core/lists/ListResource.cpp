/*
 * Parses the embedded text once, on the first call, into a map of sections that later calls share
 * by reference. A bracketed line selects the section that the following tab-separated lines fill.
 */
#include "core/lists/ListResource.h"

#include <cstddef>
#include <string_view>

extern const unsigned char kNameListsData[];
extern const std::size_t kNameListsDataSize;

namespace orvane::core {

const std::map<std::string, std::vector<std::string>>& listResource() {
    static const auto sections = [] {
        std::map<std::string, std::vector<std::string>> result;
        std::string_view text(reinterpret_cast<const char*>(kNameListsData), kNameListsDataSize);
        std::vector<std::string>* current = nullptr;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
                // The pointer stays valid as more sections are added, since std::map does not move
                // its elements. A repeated heading continues the same vector.
                current = &result[std::string(line.substr(1, line.size() - 2))];
                continue;
            }
            const std::size_t tab = line.find('\t');
            if (!current || tab == std::string_view::npos) continue;
            // The text before the tab must start with a number, or std::stoul throws.
            const std::size_t index = std::stoul(std::string(line.substr(0, tab)));
            // Lines may come in any order: index 3 in an empty section grows it to four entries, 0
            // to 2 empty.
            if (current->size() <= index) current->resize(index + 1);
            (*current)[index] =
                std::string(line.substr(tab + 1));  // trailing spaces are part of the name
        }
        return result;
    }();
    return sections;
}

}  // namespace orvane::core
