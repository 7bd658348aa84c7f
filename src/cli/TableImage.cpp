/*
 * Wraps the core's table and journal calls for the commands: a failure is printed here and comes
 * back as an empty optional, a null pointer or false, so the caller has only to stop. The
 * OpenImage from openTableImage is what bindToImage and readTable then work on. A notice is no
 * failure and is printed whatever the outcome.
 */
#include "TableImage.h"

#include <cstdio>

#include "Io.h"
#include "core/image/ProgramDir.h"

namespace orvane::cli {

using namespace orvane::core;

std::optional<OpenImage> openTableImage(const std::string& path, OpenMode mode) {
    // An operation killed part-way is put back before anything reads or writes the image, and
    // the user is told once.
    std::string notice, error;
    auto image = tables::openImageForTables(path, mode, programDirectory(), notice, error);
    // Comes before the check of the image, so that a notice is not lost when the open fails.
    if (!notice.empty()) tell("orvane-cli: %s\n", notice.c_str());
    if (!image) fail(error);
    return image;
}

std::optional<tables::TableData> readTable(OpenImage& image, const tables::Table& table,
                                           bool reference) {
    auto data = tables::readImageTable(image, table, reference);
    if (!data) tell("orvane-cli: %s\n", tables::kUnreadableImage);
    return data;
}

const tables::Table* bindToImage(const tables::Table& table, OpenImage& image,
                                 std::optional<tables::Table>& storage) {
    // The result can point into `storage` or at `table` itself, so both must outlive its use.
    const tables::Table* bound =
        tables::bindTableToImage(table, image, storage, programDirectory());
    if (!bound) tell("orvane-cli: %s\n", tables::kUnreadableImage);
    return bound;
}

const tables::Table* tableNamed(const std::string& name) {
    if (const tables::Table* t = tables::findTable(name)) return t;
    tell("orvane-cli: no table '%s'; the tables are:", name.c_str());
    for (const tables::Table* t : tables::allTables()) tell(" %s", t->name.c_str());
    tell("\n");
    return nullptr;
}

bool reportCommit(const journal::CommitResult& result) {
    if (!result.notice.empty()) tell("orvane-cli: %s\n", result.notice.c_str());
    if (result.ok) return true;
    tell("orvane-cli: %s\n", result.failure().c_str());
    return false;
}

}  // namespace orvane::cli
