#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Commands.h"
#include "TableImage.h"
#include "image/ProgramDir.h"
#include "journal/Edit.h"
#include "tables/TableOps.h"

namespace orvane::cli {

namespace {
constexpr const char* kUsage =
    "usage: orvane-cli restore TABLE IMAGE (NUMBER|--all)\n"
    "Copies the untouched reference copy back over one record (its number as dump shows it) or,\n"
    "with --all, over the whole table, as the pages' 还原 and 全部还原 do. The personal weapon\n"
    "table has no copy in the image: it is restored to the game's own table (the dialog's RESET).\n";
}

int runRestore(const Args& args) {
    using namespace orvane::core::tables;
    if (wantsHelp(args)) return std::fputs(kUsage, stdout), 0;
    if (args.size() != 3) return std::fputs(kUsage, stderr), 2;
    const Table* table = tableNamed(args[0]);
    if (!table) return 1;
    auto image = openTableImage(args[1], core::OpenMode::ReadWrite);
    if (!image) return 1;
    std::optional<Table> bound;
    table = bindToImage(*table, *image, bound);
    if (!table) return 1;
    std::vector<Region> regions = table->restoreAll;
    if (args[2] != "--all") {
        std::optional<std::vector<Region>> chosen;
        if (table->restoreKey) chosen = table->restoreKey(args[2]);
        if (!chosen) {
            if (const auto index = table->indexOfKey(args[2])) chosen = table->regions(*index);
        }
        if (!chosen) {
            std::fprintf(stderr, "orvane-cli: %s: '%s' is not %s\n", table->name.c_str(), args[2].c_str(),
                         table->keyRange().c_str());
            return 2;
        }
        regions = *chosen;
    }
    core::journal::Edit edit(image->file, core::programDirectory(),
                             "restore " + table->name + " " + args[2]);
    std::size_t count = 0;
    bool changes = false;
    for (const Region& region : regions) {
        std::vector<std::uint8_t> reference(region.length), live(region.length);
        bool read = image->file.read(image->base + region.offset, live);
        if (table->builtInReference) {
            // The program's own copy, laid out like the live table.
            const auto ref = table->builtInReference().subspan(region.offset - table->offset, region.length);
            reference.assign(ref.begin(), ref.end());
        } else {
            read = read && image->file.read(image->base + region.backupOffset, reference);
        }
        if (!read) {
            std::fputs("orvane-cli: the image could not be read\n", stderr);
            return 1;
        }
        count += region.length;
        if (reference == live) continue;
        changes = true;
        edit.add({image->base + region.offset, std::move(live), std::move(reference)});
    }
    if (!changes) {
        std::printf("nothing to restore\n");
        return 0;
    }
    if (!reportCommit(edit.commit())) return 1;
    std::printf("restored %zu bytes of %s\n", count, table->name.c_str());
    return image->file.close() ? 0 : 1;
}

}  // namespace orvane::cli
