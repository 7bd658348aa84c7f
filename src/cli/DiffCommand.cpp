#include <cstdio>

#include "Commands.h"
#include "Comparison.h"
#include "Io.h"
#include "TableImage.h"
#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"
#include "core/tables/Fingerprint.h"

namespace orvane::cli {

namespace {

using namespace orvane::core::tables;

struct DiffOptions {
    std::string image;
    std::vector<std::string> rest;  // OTHER and/or TABLE…
    ComparisonOptions compare;
};

ReadSource readerOf(OpenImage& image) {
    return [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
        return image.file.read(at, bytes);
    };
}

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
    addComparisonOptions(cmd, o->compare);
    cmd->callback([o, &status] { status = runDiff(*o); });
}

}  // namespace orvane::cli
