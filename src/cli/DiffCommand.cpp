#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"
#include "tables/TableOps.h"

namespace orvane::cli {

namespace {

int runDiff(const std::string& imagePath, const std::vector<std::string>& tables, bool exitCode) {
    using namespace orvane::core::tables;
    std::vector<const Table*> chosen;
    for (const std::string& name : tables) {
        const Table* t = tableNamed(name);
        if (!t) return 1;
        chosen.push_back(t);
    }
    if (chosen.empty()) chosen = allTables();

    auto image = openTableImage(imagePath, core::OpenMode::Read);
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
            say("%s\n", describe(*table, c).c_str());
            ++differences;
        }
    }
    return exitCode && differences > 0 ? 1 : 0;
}

}  // namespace

void addDiff(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("diff", "what differs from the image's reference copies");
    cmd->footer(
        "Lists every record whose live bytes differ from the untouched reference copy the image\n"
        "carries, field by field, and \"other bytes\" where bytes outside the fields differ; all\n"
        "tables without TABLE.");
    auto image = std::make_shared<std::string>();
    auto tables = std::make_shared<std::vector<std::string>>();
    auto exitCode = std::make_shared<bool>(false);
    cmd->add_option("IMAGE", *image, "the disc image read")->required();
    cmd->add_option("TABLE", *tables, "the tables compared");
    cmd->add_flag("--exit-code", *exitCode, "exit 1 when there are differences");
    cmd->callback([=, &status] { status = runDiff(*image, *tables, *exitCode); });
}

}  // namespace orvane::cli
