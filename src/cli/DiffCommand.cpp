#include <cstdio>

#include "Commands.h"
#include "TableImage.h"
#include "tables/TableOps.h"

namespace orvane::cli {

namespace {
constexpr const char* kUsage =
    "usage: orvane-cli diff IMAGE [TABLE...] [--exit-code]\n"
    "Lists every record whose live bytes differ from the untouched reference copy the image\n"
    "carries, field by field, and \"other bytes\" where bytes outside the fields differ. All\n"
    "tables without TABLE. --exit-code: exit 1 when there are differences.\n";
}

int runDiff(const Args& args) {
    using namespace orvane::core::tables;
    if (wantsHelp(args)) return std::fputs(kUsage, stdout), 0;
    std::vector<std::string> words;
    bool exitCode = false;
    for (const std::string& a : args) {
        if (a == "--exit-code")
            exitCode = true;
        else
            words.push_back(a);
    }
    if (words.empty()) return std::fputs(kUsage, stderr), 2;
    std::vector<const Table*> chosen;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const Table* t = tableNamed(words[i]);
        if (!t) return 1;
        chosen.push_back(t);
    }
    if (chosen.empty()) chosen = allTables();

    auto image = openTableImage(words[0], core::OpenMode::Read);
    if (!image) return 1;
    std::size_t differences = 0;
    for (const Table* unbound : chosen) {
        std::optional<Table> bound;
        const Table* table = bindToImage(*unbound, *image, bound);
        if (!table) return 1;
        const auto live = readTable(*image, *table);
        const auto reference = readTable(*image, *table, true);
        if (!live || !reference) return 1;
        for (const RecordChange& c : diffTable(*table, *live, *reference)) {
            std::printf("%s\n", describe(*table, c).c_str());
            ++differences;
        }
    }
    return exitCode && differences > 0 ? 1 : 0;
}

}  // namespace orvane::cli
