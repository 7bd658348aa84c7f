// Apply's plans said, checked and written as one edit; how an image stands to a changeset's base.
#include "Apply.h"
#include "Impact.h"
#include "Io.h"
#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"
#include "core/tables/Compare.h"
#include "core/tables/Fingerprint.h"

namespace orvane::cli::apply {

std::string nameOfInput(const std::string& path) {
    return path == "-" ? "(standard input)" : path.substr(core::platform::lastSeparator(path) + 1);
}

// Lists the conflicts, each with the file it came from; false (nothing is to be written) where
// they are not settled.
bool reportConflicts(const std::vector<std::pair<std::string, Conflict>>& conflicts, Settle settle,
                     const char* whose) {
    for (const auto& [path, c] : conflicts) {
        const char* settled = settle == Settle::Theirs ? " (taken: --theirs)"
                              : settle == Settle::Ours ? " (kept: --ours)"
                                                       : "";
        tell("orvane-cli: %s: conflict: %s%s\n", path.c_str(), describe(c).c_str(), settled);
    }
    if (!conflicts.empty() && settle == Settle::Refuse) {
        tell(
            "orvane-cli: %zu conflict(s): nothing was written; --theirs takes %s values, --ours "
            "keeps the image's\n",
            conflicts.size(), whose);
        return false;
    }
    return true;
}

bool sharedBytesAgree(std::span<const PlannedTable> plans) {
    const std::string problem = sharedBytesProblem(plans);
    if (!problem.empty()) fail(problem);
    return problem.empty();
}

// Writes the plans as one edit and closes the image; the exit status.
int commit(OpenImage& image, const std::string& operation, std::span<const PlannedTable> plans) {
    if (!reportCommit(
            commitPlans(image.file, core::programDirectory(), operation, image.base, plans)))
        return 1;
    if (!image.file.close()) {
        tell("orvane-cli: closing the image failed\n");
        return 1;
    }
    return 0;
}

// Says what the planned tables change (then `notes`), checks what that brings in as check finds
// it, and, unless `dryRun`, writes it as one edit named by `operation`; the exit status.
int writePlanned(OpenImage& image, std::span<const Part> parts,
                 const std::vector<std::string>& notes, bool dryRun, bool noNewErrors,
                 const std::function<std::string(std::span<const PlannedTable>)>& operation) {
    std::size_t records = 0;
    for (const Part& part : parts) {
        for (const RecordChange& c : part.plan.changes)
            say("%s\n", describe(*part.table, c).c_str());
        records += part.plan.changes.size();
    }
    for (const std::string& note : notes) say("%s\n", note.c_str());
    if (records == 0) say("nothing to change\n");
    std::vector<PlannedTable> plans;
    for (const Part& part : parts) plans.push_back({part.table, &part.data, &part.plan});
    if (!sharedBytesAgree(plans)) return 1;
    std::vector<core::check::Write> writes;
    std::vector<core::check::Known> known;
    for (const Part& part : parts) {
        core::check::addPlannedWrites(writes, *part.table, image.base, part.plan);
        known.push_back({part.table, &part.data});
    }
    if (!impactAllows(image, writes, noNewErrors, known)) return 1;
    if (dryRun || records == 0) return 0;
    return commit(image, operation(plans), plans);
}

// Says how the image stands to a changeset's base where the changeset names one (`whose`: "the
// mod's", "a.json's"); `fingerprint` is the image's, taken the first time it is needed. False,
// the reason said, where the image cannot be read.
bool sayBase(OpenImage& image, const std::string& imagePath, const Sheet& sheet,
             const std::string& whose, std::optional<std::string>& fingerprint) {
    const std::string base = headValue(sheet, kBaseKey);
    if (base.empty()) return true;
    if (!fingerprint)
        fingerprint = tablesFingerprint(
            [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
                return image.file.read(at, bytes);
            },
            image.base, core::programDirectory());
    if (!fingerprint) {
        fail(imagePath + ": the image could not be read");
        return false;
    }
    if (*fingerprint == base)
        say("%s: %s base (its tables are those the mod was made from)\n", imagePath.c_str(),
            whose.c_str());
    else
        say("%s: not %s base (its tables differ from those the mod was made from)\n",
            imagePath.c_str(), whose.c_str());
    return true;
}

// The journal's name for the files of an edit: the first `named` of them, and how many more.
std::string namesOfFiles(const std::vector<std::string>& paths, std::size_t named) {
    std::string files;
    for (std::size_t i = 0; i < paths.size() && i < named; ++i)
        files += (files.empty() ? "" : ", ") + nameOfInput(paths[i]);
    if (paths.size() > named) files += " and " + std::to_string(paths.size() - named) + " more";
    return files;
}

}  // namespace orvane::cli::apply
