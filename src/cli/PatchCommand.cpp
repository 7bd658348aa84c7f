#include <cstdio>

#include "Commands.h"
#include "Comparison.h"
#include "Impact.h"
#include "Io.h"
#include "TableImage.h"
#include "core/files/OutputFile.h"
#include "core/image/ProgramDir.h"
#include "core/patch/Patch.h"
#include "core/platform/Files.h"
#include "core/platform/Process.h"
#include "core/tables/Fingerprint.h"

namespace orvane::cli {

namespace {

// The image as it reads, and as it would read with the patch laid over what is read.
std::pair<core::tables::ReadSource, core::tables::ReadSource> patchedReads(
    OpenImage& image, const core::patch::PatchView& view) {
    return {[&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
                return image.file.read(at, bytes);
            },
            [&image, &view](std::uint64_t at, std::span<std::uint8_t> bytes) {
                if (!image.file.read(at, bytes)) return false;
                if (at >= image.base) view.overlay(at - image.base, bytes);
                return true;
            }};
}

// The findings importing the patch of `options` would introduce and clear, as inspect tells them;
// nothing when the image or the patch cannot be read (import then says why).
std::optional<core::check::Impact> patchImpact(const std::string& imagePath,
                                               const core::patch::PatchOptions& options) {
    auto image = openTableImage(imagePath, core::OpenMode::Read);
    if (!image) return std::nullopt;
    core::patch::PatchResult result;
    const auto view = core::patch::readPatch(options.patchPath, options, result);
    if (!view) return std::nullopt;
    const auto [plain, patched] = patchedReads(*image, *view);
    return core::check::impactOfSources(plain, patched, image->base, core::programDirectory());
}

// What importing `patch` into the image changes, as patch inspect shows it, one line a record;
// `own` gets the fields of those records where the import replaces a value of the user's own
// (one that differs from the image's reference copy). Nothing, the reason printed, when the
// patch or the image cannot be read.
struct ImportReport {
    std::vector<std::string> changes, own;
};
std::optional<ImportReport> reportImport(const std::string& imagePath, const std::string& patchPath,
                                         bool unchecked) {
    using namespace orvane::core::tables;
    auto image = openTableImage(imagePath, core::OpenMode::Read);
    if (!image) return std::nullopt;
    core::patch::PatchOptions options;
    options.unchecked = unchecked;
    core::patch::PatchResult result;
    const auto view = core::patch::readPatch(patchPath, options, result);
    if (!view) return ImportReport{};  // the import itself says why
    const std::uint64_t base = image->base;
    const auto [plain, patched] = patchedReads(*image, *view);
    const std::string home = core::programDirectory();
    ImportReport report;
    for (const Table* table : allTables()) {
        const auto sides = readSides(*table, plain, base, patched, base, home);
        if (!sides) {
            fail("the image could not be read");
            return std::nullopt;
        }
        const TableDiff diff = diffSides(sides->first, sides->second);
        if (diff.changes.empty()) continue;
        const auto reference = readOtherCopy(sides->first, plain, base, true);
        if (!reference) {
            fail("the image could not be read");
            return std::nullopt;
        }
        const Table& t = sides->first.table();
        for (const RecordChange& c : diff.changes) {
            report.changes.push_back(describe(t, c));
            const Values was = t.decode(c.index, reference->data.record(c.index));
            RecordChange mine{c.index, {}, false};
            for (const FieldChange& f : c.fields) {
                if (was[static_cast<std::size_t>(f.index)] != f.fromValue) mine.fields.push_back(f);
            }
            if (!mine.fields.empty()) report.own.push_back(describe(t, mine));
        }
    }
    return report;
}

int runPatch(bool exporting, const std::string& imagePath, const std::string& patchArg, bool force,
             bool unchecked, bool quiet = true, bool noNewErrors = false) {
    using namespace orvane::core::patch;
    namespace platform = core::platform;
    // The image first, in the words every command uses for it.
    if (!openTableImage(imagePath, exporting ? core::OpenMode::Read : core::OpenMode::ReadWrite))
        return 1;
    const std::string home = core::programDirectory();
    PatchOptions options;
    options.patchPath = patchArg;
    options.force = force;
    options.unchecked = unchecked;
    // Without a PATCH, the export goes to OrvanePatch.dat in the program directory, as the
    // editor's does.
    const std::string patchPath = patchArg.empty() ? home + "/" + kPatchFileName : patchArg;
    if (exporting) {
        if (auto problem = core::outputProblem(patchPath, outputRules({imagePath}, force)))
            return fail(*problem);
    }
    // A patch from standard input is kept in a private file of the program directory while it
    // is imported: read whole (no longer than a valid patch) and verified before the image is
    // touched, as a patch file is.
    std::string stdinCopy;
    if (!exporting && patchArg == "-") {
        // What a killed import from standard input left is removed first.
        core::removeFilesOfEndedProcesses(home + "/", ".standard-input-",
                                          [](std::string_view tail) { return tail == ".patch"; });
        const auto bytes = readInput("-", kLongestPatch, "patch");
        if (!bytes) return 1;
        stdinCopy = home + "/.standard-input-" + std::to_string(platform::processId()) + ".patch";
        auto file = platform::File::open(stdinCopy,
                                         {platform::Access::Write, platform::Disposition::Replace});
        if (!file || !file->writeAt(0, bytes->data(), bytes->size()) || !file->close()) {
            platform::removeFile(stdinCopy);
            return fail(stdinCopy + ": cannot be written");
        }
        options.patchPath = stdinCopy;
        options.name = "(standard input)";
    }
    if (!exporting) {
        // Said before the image is touched, and a refusal writes nothing.
        const auto impact = patchImpact(imagePath, options);
        if (impact && !impactAllows(impact, noNewErrors)) {
            if (!stdinCopy.empty()) platform::removeFile(stdinCopy);
            return 1;
        }
    }
    std::optional<ImportReport> report;
    if (!exporting && !quiet) {
        report = reportImport(imagePath, options.patchPath, unchecked);
        if (!report) {
            if (!stdinCopy.empty()) platform::removeFile(stdinCopy);
            return 1;
        }
    }
    const bool terminal = platform::isTerminal(stderr);
    const char* verb = exporting ? "exporting" : "importing";
    if (terminal) {
        options.progress = [verb](int percent) { tell("\r%s %d%%", verb, percent); };
    }
    const PatchResult result =
        exporting ? exportPatch(imagePath, home, options) : importPatch(imagePath, home, options);
    if (!stdinCopy.empty()) platform::removeFile(stdinCopy);
    if (terminal) tell("%s", "\r\033[K");
    if (result.ok) {
        if (!exporting && !result.checksummed) {
            tell(
                "orvane-cli: note: the patch carried no checksum; it was checked by its length and "
                "end "
                "code only\n");
        }
        if (report) {
            // The user's own edits it replaced first, apart from the rest: they are what an
            // import can take without being asked.
            if (!report->own.empty())
                say("replaced your own edits (values that differed from the reference copy):\n");
            for (const std::string& line : report->own) say("  %s\n", line.c_str());
            for (const std::string& line : report->changes) say("%s\n", line.c_str());
            if (report->changes.empty()) say("nothing changed in the tables\n");
        }
        return 0;
    }
    for (std::string m : result.messages) {
        // The private copy of standard input is named as what the user gave.
        if (!stdinCopy.empty() && m.starts_with(stdinCopy))
            m.replace(0, stdinCopy.size(), "(standard input)");
        fail(m.empty() ? "a line of the address list has the wrong length" : m);
    }
    return 1;
}

// A patch carries no base: what it changes is set against the image's reference copies, which
// tell the image's own edits (that importing would replace) from the game's data.
std::optional<std::vector<std::string>> replacedEdits(
    const std::vector<std::pair<core::tables::TableSide, core::tables::TableSide>>& read,
    const std::vector<core::tables::TableDiff>& diffs, const core::tables::ReadSource& plain,
    std::uint64_t base) {
    std::size_t fields = 0, records = 0;
    std::vector<std::string> own;
    for (std::size_t t = 0; t < read.size(); ++t) {
        if (diffs[t].changes.empty()) continue;
        records += diffs[t].changes.size();
        for (const auto& c : diffs[t].changes) fields += c.fields.size();
        const auto reference = core::tables::readOtherCopy(read[t].first, plain, base, true);
        if (!reference) {
            tell("%s", "orvane-cli: the image could not be read\n");
            return std::nullopt;
        }
        const auto edits = core::tables::ownEditsReplaced(read[t].first, *reference, diffs[t]);
        own.insert(own.end(), edits.begin(), edits.end());
    }
    std::vector<std::string> lines;
    if (fields == 0) return lines;  // nothing changes: nothing to sum up
    std::string head = "the patch changes " + std::to_string(fields) + " field(s) of " +
                       std::to_string(records) + " record(s); ";
    if (own.empty()) {
        lines.push_back(head +
                        "none of them is an edit of the image's own (each holds what its "
                        "reference copy holds)");
        return lines;
    }
    lines.push_back(head + std::to_string(own.size()) +
                    " of them the image's own edits, which importing would replace:");
    for (const std::string& e : own) lines.push_back("  " + e);
    return lines;
}

// What importing PATCH into IMAGE would change, read from the image with the patch laid over a
// scratch copy of what is read: nothing is written.
int runInspect(const std::string& patchPath, const std::string& imagePath,
               const ComparisonOptions& o, bool unchecked) {
    using namespace orvane::core::tables;
    if (core::platform::sameFile(imagePath, patchPath))
        return fail(patchPath + core::patch::message::kSameFile);
    auto image = openTableImage(imagePath, core::OpenMode::Read);
    if (!image) return 1;
    core::patch::PatchOptions options;
    options.unchecked = unchecked;
    core::patch::PatchResult result;
    const auto view = core::patch::readPatch(patchPath, options, result);
    if (!view) {
        for (const std::string& m : result.messages)
            fail(m.empty() ? "a line of the address list has the wrong length" : m);
        return 1;
    }
    const std::uint64_t base = image->base;
    const auto [plain, patched] = patchedReads(*image, *view);
    const std::string home = core::programDirectory();
    const int status = compareSides(
        o,
        [&](const Table& table) {
            auto sides = readSides(table, plain, base, patched, base, home);
            if (!sides) tell("%s", "orvane-cli: the image could not be read\n");
            return sides;
        },
        {imagePath, imagePath + " with " + patchPath}, {imagePath, patchPath},
        [&]() -> std::optional<std::string> {
            auto fingerprint = tablesFingerprint(plain, base, home);
            if (!fingerprint) tell("%s", "orvane-cli: the image could not be read\n");
            return fingerprint;
        },
        [&](const auto& read, const auto& diffs) {
            return replacedEdits(read, diffs, plain, base);
        });
    const auto impact = core::check::impactOfSources(plain, patched, base, home);
    if (!impact) return fail("the image could not be read");
    // Beside a changeset written to standard output, on standard error.
    const bool changesetOut =
        (!o.out.format.empty() || !o.out.output.empty()) && o.out.path() == "-";
    for (const std::string& line : core::check::describeImpact(*impact)) {
        if (changesetOut)
            tell("%s\n", line.c_str());
        else
            say("%s\n", line.c_str());
    }
    return status;
}

}  // namespace

void addPatch(CLI::App& app, int& status) {
    auto* patch = app.add_subcommand("patch", "move the edited regions between images");
    patch->require_subcommand(1);
    auto image = std::make_shared<std::string>();
    auto file = std::make_shared<std::string>();
    auto force = std::make_shared<bool>(false);
    auto* ex = patch->add_subcommand("export",
                                     "export the edited regions of IMAGE into PATCH (default "
                                     "OrvanePatch.dat in the program directory)");
    ex->add_option("IMAGE", *image, "the disc image read")->required();
    ex->add_option("PATCH", *file, "the patch written");
    ex->add_flag("--force", *force, "replace PATCH even when it is of a disc image's size");
    ex->callback([=, &status] { status = runPatch(true, *image, *file, *force, false); });
    auto* im =
        patch->add_subcommand("import", "write PATCH into IMAGE, as one edit that undo takes back");
    im->add_option("IMAGE", *image, "the disc image written")->required();
    im->add_option("PATCH", *file, "the patch read (- for standard input)")->required();
    auto unchecked = std::make_shared<bool>(false);
    im->add_flag("--unchecked", *unchecked,
                 "take a patch without a checksum (an older export); it cannot be verified");
    auto quiet = std::make_shared<bool>(false);
    im->add_flag("--quiet,-q", *quiet, "print nothing on success (for scripts)");
    auto noNewErrors = std::make_shared<bool>(false);
    im->add_flag("--no-new-errors", *noNewErrors,
                 "refuse a patch that introduces an error of check");
    im->footer(
        "Prints what the import changed, one line a record, as patch inspect does; first, "
        "apart,\n"
        "every field where it replaced a value of your own (one that differed from the image's\n"
        "reference copy). The whole import is one edit: undo takes it back.");
    im->callback([=, &status] {
        status = runPatch(false, *image, *file, false, *unchecked, *quiet, *noNewErrors);
    });
    auto* in = patch->add_subcommand(
        "inspect", "what importing PATCH into IMAGE would change, field by field");
    in->footer(
        "Nothing is written: the patch is read and verified as an import reads it, and laid over "
        "the\n"
        "tables as read from IMAGE. The output is diff's: text, or a changeset with -o or "
        "--format.");
    auto compare = std::make_shared<ComparisonOptions>();
    in->add_option("PATCH", *file, "the patch read")->required();
    in->add_option("IMAGE", *image, "the disc image read")->required();
    in->add_flag("--unchecked", *unchecked, "take a patch without a checksum (an older export)");
    addComparisonOptions(in, *compare);
    in->callback([=, &status] { status = runInspect(*file, *image, *compare, *unchecked); });
}

}  // namespace orvane::cli
