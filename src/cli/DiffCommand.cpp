#include <cstdio>

#include "Commands.h"
#include "Comparison.h"
#include "Io.h"
#include "TableImage.h"
#include "core/history/Described.h"
#include "core/history/Timeline.h"
#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"
#include "core/tables/Fingerprint.h"

namespace orvane::cli {

namespace {

using namespace orvane::core::tables;

struct DiffOptions {
    std::string image;
    std::vector<std::string> rest;  // OTHER and/or TABLE…
    std::string since;              // a checkpoint's name or an edit's number
    ComparisonOptions compare;
};

// The returned reader refers to the image and does not own it, so the image must outlive every
// copy of the reader.
ReadSource readerOf(OpenImage& image) {
    return [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
        return image.file.read(at, bytes);
    };
}

// An empty result means the reason has already been printed; the caller only passes the failure
// on.
std::optional<TableSide> sideOf(const Table& table, OpenImage& image, bool reference = false) {
    auto side = readSide(table, readerOf(image), image.base, core::programDirectory(), reference);
    if (!side) tell("%s", "orvane-cli: the image could not be read\n");
    return side;
}

std::optional<std::string> fingerprintOf(OpenImage& image, bool reference = false) {
    auto fingerprint =
        tablesFingerprint(readerOf(image), image.base, core::programDirectory(), reference);
    if (!fingerprint) tell("%s", "orvane-cli: the image could not be read\n");
    return fingerprint;
}

// What changed after a point of the journal: the image now against the image then (the before
// bytes of every entry since laid back over it). Only the tables those entries touched are read,
// unless tables are named.
int diffSince(DiffOptions& o, OpenImage& image) {
    namespace h = core::history;
    const std::string home = core::programDirectory();
    std::string error;
    const auto then = h::overlayAt(home, o.image, image.file.size().value_or(0), o.since, error);
    if (!then) return fail(error);
    const ReadSource now = readerOf(image);
    const ReadSource atPoint = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return then->read(now, at, out);
    };
    if (o.compare.tables.empty()) {
        for (const Table* table : h::touchedTables(image.base, then->runs()))
            o.compare.tables.push_back(table->name);
        // Nothing changed since: every table compares equal, which an empty changeset says too.
        if (o.compare.tables.empty()) o.compare.tables.push_back(allTables().front()->name);
    }
    const std::string named = h::pointName(o.since);
    return compareSides(
        o.compare,
        [&](const Table& table) {
            auto sides = readSides(table, atPoint, image.base, now, image.base, home);
            if (!sides) tell("%s", "orvane-cli: the image could not be read\n");
            return sides;
        },
        {o.image + " at " + named, o.image}, {o.image},
        [&] {
            // The changeset's before side is the image as it was then.
            auto f = tablesFingerprint(atPoint, image.base, home, false);
            if (!f) tell("%s", "orvane-cli: the image could not be read\n");
            return f;
        });
}

int runDiff(DiffOptions o) {
    // "diff IMAGE TABLE…" compares with the image's reference copies; "diff IMAGE OTHER [TABLE…]"
    // with another image. A word that names a table is a table, never a file.
    std::string other;
    if (!o.rest.empty() && !findTable(o.rest.front())) {
        other = o.rest.front();
        o.rest.erase(o.rest.begin());
    }
    o.compare.tables.insert(o.compare.tables.begin(), o.rest.begin(), o.rest.end());

    auto image = openTableImage(o.image, core::OpenMode::Read);
    if (!image) return 1;
    if (!o.since.empty()) {
        if (!other.empty()) {
            tell(
                "orvane-cli: diff --since compares the image with its own earlier state, not with "
                "'%s'\n",
                other.c_str());
            return 2;
        }
        return diffSince(o, *image);
    }
    if (other.empty()) {
        // Before: the reference copies; after: the live records, bound to the image once.
        return compareSides(
            o.compare,
            [&](const Table& table) -> std::optional<std::pair<TableSide, TableSide>> {
                auto live = sideOf(table, *image);
                if (!live) return std::nullopt;
                auto reference = readOtherCopy(*live, readerOf(*image), image->base, true);
                if (!reference) {
                    tell("%s", "orvane-cli: the image could not be read\n");
                    return std::nullopt;
                }
                return std::pair{std::move(*reference), std::move(*live)};
            },
            {o.image + " (reference copies)", o.image}, {o.image},
            [&] { return fingerprintOf(*image, true); });
    }
    // The same file twice is one image: opened once (a second hold on it would wait for the
    // first).
    std::optional<OpenImage> second;
    if (!core::platform::sameFile(o.image, other)) {
        second = openTableImage(other, core::OpenMode::Read);
        if (!second) return 1;
    }
    OpenImage& theOther = second ? *second : *image;
    return compareSides(
        o.compare,
        [&](const Table& table) {
            auto sides = readSides(table, readerOf(*image), image->base, readerOf(theOther),
                                   theOther.base, core::programDirectory());
            if (!sides) tell("%s", "orvane-cli: an image could not be read\n");
            return sides;
        },
        {o.image, other}, {o.image, other}, [&] { return fingerprintOf(*image); });
}

}  // namespace

void addDiff(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "diff", "what differs from the image's reference copies, or from another image");
    cmd->footer(
        "With IMAGE alone, lists every record whose live bytes differ from the untouched "
        "reference\n"
        "copy the image carries; with OTHER, every record that differs between the two images "
        "(either\n"
        "accepted size on either side; enemy units paired by chapter, block and place in the "
        "block).\n"
        "Field by field, and \"other bytes\" where bytes outside the fields differ; all tables, "
        "or\n"
        "those named. With -o FILE or --format, writes a changeset instead: each changed field "
        "with\n"
        "its value before (the reference copy, or IMAGE) and after (the live record, or OTHER), "
        "which\n"
        "apply takes to make the same changes in another image.");
    auto o = std::make_shared<DiffOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image read")->required();
    cmd->add_option("OTHER_OR_TABLE", o->rest, "the other image, and/or the tables compared");
    cmd->add_option("--since", o->since,
                    "what changed after a checkpoint (its name) or an entry (its number), "
                    "by field: the net change, from the image's journal")
        ->option_text("POINT");
    addComparisonOptions(cmd, o->compare);
    cmd->callback([o, &status] { status = runDiff(*o); });
}

}  // namespace orvane::cli
