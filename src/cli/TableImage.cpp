#include "TableImage.h"

#include <cstdio>

#include "Io.h"
#include "core/image/ImageSize.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Recovery.h"

namespace orvane::cli {

using namespace orvane::core;

std::optional<OpenImage> openTableImage(const std::string& path, OpenMode mode) {
    // An operation killed part-way is put back before anything reads or writes the image, and
    // the user is told once.
    const journal::Recovery earlier = journal::recover(path, programDirectory());
    if (earlier.any()) tell("orvane-cli: %s\n", earlier.describe().c_str());
    OpenError error = OpenError::None;
    auto file = ImageFile::open(path, mode, &error);
    if (!file) {
        using platform::Failure;
        const Failure why = error == OpenError::Locked       ? Failure::Locked
                            : error == OpenError::Missing    ? Failure::Missing
                            : error == OpenError::NotRegular ? Failure::NotRegular
                                                             : Failure::Other;
        std::string message = fileProblem(path, why);
        // A file that is there and can be read but not opened for writing.
        if (why == Failure::Other && mode != OpenMode::Read &&
            ImageFile::open(path, OpenMode::Read))
            message = path + ": not writable";
        fail(message);
        return std::nullopt;
    }
    const std::uint64_t size = file->size().value_or(0);
    const std::int64_t base = baseOffsetForSize(size);
    if (base < 0) {
        tell("orvane-cli: %s: %s\n", path.c_str(), wrongSizeReason(size).c_str());
        return std::nullopt;
    }
    return OpenImage{std::move(*file), static_cast<std::uint64_t>(base)};
}

std::optional<tables::TableData> readTable(OpenImage& image, const tables::Table& table,
                                           bool reference) {
    auto data = tables::readTableData(table, reference,
                                      [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
                                          return image.file.read(image.base + at, bytes);
                                      });
    if (!data) tell("%s", "orvane-cli: the image could not be read\n");
    return data;
}

const tables::Table* bindToImage(const tables::Table& table, OpenImage& image,
                                 std::optional<tables::Table>& storage) {
    if (!table.bindsToImage()) return &table;
    storage = table.functions.bind(
        [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
            return image.file.read(at, bytes);
        },
        image.base, programDirectory());
    if (!storage) {
        tell("%s", "orvane-cli: the image could not be read\n");
        return nullptr;
    }
    return &*storage;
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
