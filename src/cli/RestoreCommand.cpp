/*
 * Copies reference bytes back over one record, a group of records or a whole table of a disc
 * image, as one journal edit. addRestore parses the command line and hands runRestore a key, or
 * the literal "--all" in its place. runRestore turns that into regions, compares live bytes with
 * reference bytes region by region and stages those that differ; the commit comes only after every
 * region has been read and the impact check has agreed. The status is 2 for a missing or unknown
 * key, 1 for a refusal or failure, 0 when done or when nothing differs.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Commands.h"
#include "Impact.h"
#include "Io.h"
#include "TableImage.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Edit.h"
#include "core/tables/TableOps.h"

namespace orvane::cli {

namespace {

// True for an empty vector too, but runRestore does not get here with one: two empty buffers
// compare equal and are skipped first.
bool allZero(const std::vector<std::uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

int runRestore(const std::string& tableName, const std::string& imagePath, const std::string& which,
               bool force, bool noNewErrors) {
    using namespace orvane::core::tables;
    const Table* table = tableNamed(tableName);
    if (!table) return 1;
    auto image = openTableImage(imagePath, core::OpenMode::ReadWrite);
    if (!image) return 1;
    // Declared out here so that a table which bindToImage places in it lives as long as the
    // pointer used in the rest of the function.
    std::optional<Table> bound;
    table = bindToImage(*table, *image, bound);
    if (!table) return 1;
    std::vector<Region> regions = table->restoreAll;
    if (which != "--all") {
        // A key the table's own restoreKey accepts wins, and may stand for several records (a
        // chapter of enemies); only when it declines is the text looked up as a single record's
        // key.
        std::optional<std::vector<Region>> chosen = table->restoreKey(which);
        if (!chosen) {
            if (const auto index = table->indexOfKey(which)) chosen = table->regions(*index);
        }
        if (!chosen) {
            tell("orvane-cli: %s: '%s' is not %s\n", table->name.c_str(), which.c_str(),
                 table->keyRange().c_str());
            return 2;
        }
        regions = *chosen;
    }
    core::journal::Edit edit(image->file, core::programDirectory(),
                             "restore " + table->name + " " + which);
    // Adds up the length of every region looked at, equal ones included: with three regions of 16
    // bytes of which one differs, the closing line says 48 bytes.
    std::size_t count = 0;
    std::vector<core::journal::Region> staged;
    for (const Region& region : regions) {
        std::vector<std::uint8_t> reference(region.length), live(region.length);
        bool read = image->file.read(image->base + region.offset, live);
        // Region offsets count from the image base, the built-in copy from the table's start: for
        // a table at 0x1000, a region at 0x1040 of length 0x20 takes bytes 0x40 to 0x5F of the
        // copy.
        if (table->hasBuiltInReference()) {
            // The program's own copy, laid out like the live table.
            const auto ref = table->functions.builtInReference().subspan(
                region.offset - table->offset, region.length);
            reference.assign(ref.begin(), ref.end());
        } else {
            read = read && image->file.read(image->base + region.backupOffset, reference);
        }
        if (!read) {
            tell("%s", "orvane-cli: the image could not be read\n");
            return 1;
        }
        count += region.length;
        // Skipping equal regions first also means that a blank record with a blank reference never
        // meets the refusal below.
        if (reference == live) continue;
        // An image made without its reference copies (a blank image a patch was imported into)
        // holds zeros there: copying them back would blank the records, not restore them.
        if (!force && !table->hasBuiltInReference() && allZero(reference)) {
            // One such region ends the whole run, dropping those already staged: a restore of many
            // records is never done in part.
            tell(
                "orvane-cli: %s %s: the image's reference copy is all zeros (an image without "
                "reference copies?), the record is not; restoring would blank it: nothing was "
                "written (--force restores it all the same)\n",
                table->name.c_str(), which.c_str());
            return 1;
        }
        staged.push_back({image->base + region.offset, std::move(live), std::move(reference)});
    }
    if (staged.empty()) {
        say("nothing to restore\n");
        return 0;
    }
    std::vector<core::check::Write> writes;
    for (const core::journal::Region& r : staged) writes.push_back({r.position, r.after});
    if (!impactAllows(*image, writes, noNewErrors)) return 1;
    // Moved only after the impact check, since `writes` was built from these same regions and a
    // move empties their buffers.
    for (core::journal::Region& r : staged) edit.add(std::move(r));
    if (!reportCommit(edit.commit())) return 1;
    say("restored %zu bytes of %s\n", count, table->name.c_str());
    // A failed close still turns the status into 1, though the success line has been printed.
    return image->file.close() ? 0 : 1;
}

}  // namespace

void addRestore(CLI::App& app, int& status) {
    auto* cmd =
        app.add_subcommand("restore", "copy the reference copy back over a record or a table");
    cmd->footer(
        "Copies the untouched reference copy back over one record (its number as dump shows it) "
        "or,\n"
        "with --all, over the whole table, as the pages' 还原 and 全部还原 do. The personal "
        "weapon\n"
        "table has no copy in the image: it is restored to the game's own table (the dialog's "
        "RESET).\n"
        "For enemies, a chapter number 1–41 (or C01–C41, as the keys and the map files number the\n"
        "chapters of the chapter list) restores the whole chapter, as the page's 本章还原 does.\n"
        "Where the image's reference copy is all zeros and the record is not (an image made "
        "without\n"
        "reference copies), nothing is written unless --force.");
    auto table = std::make_shared<std::string>();
    auto image = std::make_shared<std::string>();
    auto number = std::make_shared<std::string>();
    auto all = std::make_shared<bool>(false);
    cmd->add_option("TABLE", *table, "the table")->required();
    cmd->add_option("IMAGE", *image, "the disc image written")->required();
    auto* one = cmd->add_option("NUMBER", *number, "the record, as dump keys it");
    auto* every = cmd->add_flag("--all", *all, "the whole table");
    // This rules out giving both; giving neither is caught in the callback.
    one->excludes(every);
    auto force = std::make_shared<bool>(false);
    cmd->add_flag("--force", *force, "copy a reference copy of zeros back all the same");
    auto noNewErrors = std::make_shared<bool>(false);
    cmd->add_flag("--no-new-errors", *noNewErrors,
                  "refuse a restore that introduces an error of check");
    // The shared pointers are captured by value because the callback runs after addRestore has
    // returned.
    cmd->callback([=, &status] {
        if (!one->count() && !every->count()) {
            tell("%s", "orvane-cli: restore needs NUMBER or --all\n");
            status = 2;
            return;
        }
        status = runRestore(*table, *image, *all ? "--all" : *number, *force, *noNewErrors);
    });
}

}  // namespace orvane::cli
