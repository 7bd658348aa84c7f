#include <algorithm>
#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"
#include "image/ProgramDir.h"
#include "journal/Edit.h"
#include "platform/Files.h"
#include "tables/TableOps.h"
#include "text/Gbk.h"

namespace orvane::cli {

namespace {

// A dump of the largest table is well under a megabyte; anything far larger is no dump.
constexpr std::size_t kLargestDump = 64u << 20;

int runApply(const std::string& imagePath, const std::string& dumpPath, bool dryRun) {
    using namespace orvane::core::tables;
    // Only a regular file of a dump's size (or standard input, read no further than that) is
    // read: never a pipe that may not end, nor a huge file read whole into memory.
    const auto text = readInput(dumpPath, kLargestDump, "dump");
    if (!text) return 1;
    // JSON, TSV or CSV as the text shows, whatever the file is called.
    std::string error;
    const auto sheet = readSheet(*text, error);
    if (!sheet) {
        tell("orvane-cli: %s: %s\n", dumpPath.c_str(), error.c_str());
        return 1;
    }
    const Table* table = tableNamed(sheet->table);
    if (!table) return 1;

    auto image =
        openTableImage(imagePath, dryRun ? core::OpenMode::Read : core::OpenMode::ReadWrite);
    if (!image) return 1;
    std::optional<Table> bound;
    table = bindToImage(*table, *image, bound);
    if (!table) return 1;
    const auto bytes = readTable(*image, *table);
    if (!bytes) return 1;
    const ApplyPlan plan = planApply(*table, *sheet, *bytes);
    for (const Problem& w : plan.warnings)
        tell("orvane-cli: %s: %s\n", dumpPath.c_str(), describe(w).c_str());
    if (!plan.problems.empty()) {
        for (const Problem& p : plan.problems)
            tell("orvane-cli: %s: %s\n", dumpPath.c_str(), describe(p).c_str());
        tell("orvane-cli: nothing was written\n");
        return 1;
    }
    for (const RecordChange& c : plan.changes) say("%s\n", describe(*table, c).c_str());
    if (plan.changes.empty()) say("nothing to change\n");
    if (dryRun || plan.changes.empty()) return 0;

    const std::string dumpName =
        dumpPath == "-" ? "(standard input)" : dumpPath.substr(core::platform::lastSeparator(dumpPath) + 1);
    core::journal::Edit edit(
        image->file, core::programDirectory(),
        "apply " + dumpName + ": " + std::to_string(plan.changes.size()) + " " + table->name);
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        // Each run of the record on its own, in the record's order: where runs overlap (an
        // enemy's behaviour code inside its record) the later one must land last even when it
        // does not change, so the edit, not this loop, leaves out what changes nothing.
        const int index = plan.changes[i].index;
        const auto old = bytes->record(index);
        std::size_t at = 0;
        for (const Region& region : table->regions(index)) {
            const auto before = old.subspan(at, region.length);
            const auto after = std::span(plan.newRecords[i]).subspan(at, region.length);
            edit.add({image->base + region.offset, {before.begin(), before.end()},
                      {after.begin(), after.end()}});
            at += region.length;
        }
    }
    if (!reportCommit(edit.commit())) return 1;
    if (!image->file.close()) {
        tell("orvane-cli: closing the image failed\n");
        return 1;
    }
    return 0;
}

}  // namespace

void addApply(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("apply", "write a (changed) dump back into an image, checked first");
    cmd->footer(
        "Writes the values of a dump (any rows and columns of it) into IMAGE. Everything is checked\n"
        "first; on any problem each one is listed and nothing is written. Only records whose bytes\n"
        "change are written, and every changed field is listed.");
    auto image = std::make_shared<std::string>();
    auto file = std::make_shared<std::string>();
    auto dryRun = std::make_shared<bool>(false);
    cmd->add_option("IMAGE", *image, "the disc image written")->required();
    cmd->add_option("FILE", *file, "the dump read: TSV or JSON (- for standard input)")->required();
    cmd->add_flag("--dry-run", *dryRun, "only list what would change");
    cmd->callback([=, &status] { status = runApply(*image, *file, *dryRun); });
}

}  // namespace orvane::cli
