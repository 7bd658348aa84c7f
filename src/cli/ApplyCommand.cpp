// The apply command: its options and help, the mod list, and the files read, each dump or
// changeset then taken its own way.
#include "Apply.h"
#include "Commands.h"
#include "Io.h"
#include "core/platform/Files.h"

namespace orvane::cli {

namespace {

using namespace apply;

// The changesets of a mod list, each relative path taken from the list's directory (as a list
// kept beside its mods names them); nothing, the reason said, where the list cannot be used.
std::optional<std::vector<std::string>> modListPaths(const std::string& list) {
    // A list of hundreds of mods is a few KiB.
    constexpr std::size_t kLongestList = 1u << 20;
    const auto text = readInput(list, kLongestList, "mod list");
    if (!text) return std::nullopt;
    std::string error;
    auto files = modListFiles(*text, error);
    if (!files) {
        fail(list + ": " + error + ": nothing was written");
        return std::nullopt;
    }
    if (files->empty()) {
        fail(list + ": the mod list names no changeset: nothing was written");
        return std::nullopt;
    }
    const std::size_t slash = core::platform::lastSeparator(list);
    const std::string dir =
        slash == std::string::npos || list == "-" ? "" : list.substr(0, slash + 1);
    for (std::string& f : *files) {
        const bool absolute =
            core::platform::isSeparator(f.front()) || (f.size() > 1 && f[1] == ':');
        if (!absolute && f != "-") f = dir + f;
    }
    return files;
}

int runApply(const std::string& imagePath, const std::vector<std::string>& paths, bool dryRun,
             const StackSettling& settling, bool force, bool noNewErrors) {
    const Settle settle = settling.ownEdits;
    std::optional<OpenImage> image;
    bool opened = false;
    const std::function<OpenImage*()> openImage = [&]() -> OpenImage* {
        if (!opened)
            image = openTableImage(imagePath,
                                   dryRun ? core::OpenMode::Read : core::OpenMode::ReadWrite);
        opened = true;
        return image ? &*image : nullptr;
    };
    std::deque<DumpPart> parts;
    std::optional<std::vector<core::journal::Entry>> journal;
    std::vector<Sheet> changesets;
    std::vector<std::string> changesetPaths;
    for (const std::string& path : paths) {
        // Only a regular file of a dump's size (or standard input, read no further than that) is
        // read: never a pipe that may not end. A TSV or CSV dump is read a piece at a time.
        auto input = InputFile::open(path, kLargestDump, "dump");
        if (!input) return 1;
        // JSON, TSV or CSV as the text shows, whatever the file is called.
        std::string error;
        DumpReceiver dump(openImage, path, parts, settle, force, journal);
        if (!readSheet(*input, dump, error)) {
            // Where the reading stopped at the header or the file could not be read, the reason
            // has been said.
            if (!error.empty()) tell("orvane-cli: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        dump.finishPart();
        const Sheet* changeset = dump.changeset();
        if (changeset ? !parts.empty() : !changesets.empty())
            return fail((changeset ? path : changesetPaths.front()) +
                        ": a changeset is applied on its own or with other changesets, not with "
                        "dumps");
        if (changeset) {
            changesets.push_back(*changeset);
            changesetPaths.push_back(path);
        }
    }
    if (changesets.size() == 1 && settling.resolve.empty())
        return applyChangeset(imagePath, paths.front(), changesets.front(), dryRun, settle,
                              noNewErrors);
    if (!changesets.empty())
        return applyStack(imagePath, changesetPaths, changesets, dryRun, settling, noNewErrors);
    if (settling.order != StackOrder::Refuse || !settling.resolve.empty())
        return fail(
            "--last, --first and --resolve settle conflicts between changesets applied together; " +
            paths.front() + " is a dump");
    return applyDumps(image, parts, paths, dryRun, settle, noNewErrors);
}

}  // namespace

void addApply(CLI::App& app, int& status) {
    auto* cmd =
        app.add_subcommand("apply", "write a (changed) dump back into an image, checked first");
    cmd->footer(
        "Writes the values of a dump (any rows and columns of it) into IMAGE. Everything is "
        "checked\n"
        "first; on any problem each one is listed and nothing is written. Only records whose "
        "bytes\n"
        "change are written, and every changed field is listed.\n"
        "A changeset (written by diff -o) makes a mod's changes: where IMAGE holds a field's "
        "before\n"
        "value, its after value is written; where it holds the after value already, nothing is "
        "done;\n"
        "any other value is a conflict. Conflicts are listed and nothing is written, unless "
        "--theirs\n"
        "(take the changeset's value) or --ours (keep the image's) settles them.\n"
        "A dump's token column tells for each row whether its record changed since the dump "
        "was\n"
        "taken. Such a row changes only the cells edited in the dump, against what the record "
        "held\n"
        "then (as the image's journal tells it); where an edited cell meets a later change, it is "
        "a\n"
        "conflict, as for a changeset. Where the journal cannot tell, the row is refused, naming "
        "the\n"
        "fields it would set back, unless --force. A dump without the column applies as "
        "written.\n"
        "Several dumps (of different tables), or a JSON file of several tables (dump --all), are\n"
        "checked together and written as one edit, which undo takes back whole.\n"
        "Several changesets (or --mods LIST: one a line, in order, # comments) are applied in\n"
        "their order as one edit. A field two of them change to different values is listed with\n"
        "each one's value, and nothing is written unless --last (the later mod's value, as a load\n"
        "order has it), --first or --resolve FILE (a sheet: resolution, table, field, and mod or\n"
        "value) settles it. Where the image holds a value none of them knows, --theirs or --ours\n"
        "settles it as for one changeset.");
    auto image = std::make_shared<std::string>();
    auto files = std::make_shared<std::vector<std::string>>();
    auto dryRun = std::make_shared<bool>(false);
    cmd->add_option("IMAGE", *image, "the disc image written")->required();
    cmd->add_option("FILE", *files,
                    "the dump or changeset read: TSV, CSV or JSON (- for standard input); "
                    "several dumps, or a JSON file of several tables, are one edit, and so are "
                    "several changesets, in order");
    cmd->add_flag("--dry-run", *dryRun, "only list what would change");
    auto theirs = std::make_shared<bool>(false);
    auto ours = std::make_shared<bool>(false);
    auto* theirsFlag = cmd->add_flag("--theirs", *theirs,
                                     "conflicts take the changeset's after value (the dump's)");
    cmd->add_flag("--ours", *ours, "conflicts keep the image's value")->excludes(theirsFlag);
    auto last = std::make_shared<bool>(false);
    auto first = std::make_shared<bool>(false);
    auto* lastFlag = cmd->add_flag(
        "--last", *last, "where changesets disagree on a field, the later one's value is taken");
    cmd->add_flag("--first", *first, "where changesets disagree on a field, the earlier one's")
        ->excludes(lastFlag);
    auto resolve = std::make_shared<std::string>();
    cmd->add_option("--resolve", *resolve,
                    "the value each field takes where changesets disagree: a sheet with the "
                    "columns resolution (the record), table, field, and mod (its place from 1 or "
                    "its file) or value")
        ->option_text("FILE");
    auto modList = std::make_shared<std::string>();
    cmd->add_option("--mods", *modList,
                    "the changesets to apply, one a line, in order (# starts a comment line; a "
                    "relative path is taken from the list's directory), before any FILE")
        ->option_text("LIST");
    auto force = std::make_shared<bool>(false);
    cmd->add_flag("--force", *force,
                  "write a dump's rows whose records changed since it was taken where the journal "
                  "no longer tells what they held then");
    auto noNewErrors = std::make_shared<bool>(false);
    cmd->add_flag("--no-new-errors", *noNewErrors,
                  "refuse a change that introduces an error of check");
    cmd->callback([=, &status] {
        std::vector<std::string> paths;
        if (!modList->empty()) {
            auto listed = modListPaths(*modList);
            if (!listed) {
                status = 1;
                return;
            }
            paths = std::move(*listed);
        }
        paths.insert(paths.end(), files->begin(), files->end());
        if (paths.empty()) {
            tell("orvane-cli: apply needs a FILE or --mods LIST\n");
            status = 2;
            return;
        }
        StackSettling settling;
        settling.order = *last ? StackOrder::Last : *first ? StackOrder::First : StackOrder::Refuse;
        settling.ownEdits = *theirs ? Settle::Theirs : *ours ? Settle::Ours : Settle::Refuse;
        settling.resolve = *resolve;
        status = runApply(*image, paths, *dryRun, settling, *force, *noNewErrors);
    });
}

}  // namespace orvane::cli
