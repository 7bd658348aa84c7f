/*
 * Connects the table code to an image file: it puts back an interrupted operation, opens the file,
 * works out where the image begins in it, and then reads tables through that handle. Both public
 * open functions run the journal's recovery before openChecked, so the size check and later reads
 * see the file as recovery left it. The resulting OpenImage carries the base that table offsets
 * are counted from. A table that binds to an image has to go through bindTableToImage before its
 * records are read. sharedBytesProblem works on finished plans alone and touches no file.
 */
#include "core/tables/TableImage.h"

#include <algorithm>

#include "core/files/OutputFile.h"
#include "core/image/ImageSize.h"
#include "core/journal/Recovery.h"
#include "core/tables/EnemyUnits.h"

namespace orvane::core::tables {

namespace {

// The image opened, and its size checked.
std::optional<OpenImage> openChecked(const std::string& path, OpenMode mode, std::string& error) {
    OpenError why = OpenError::None;
    auto file = ImageFile::open(path, mode, &why);
    if (!file) {
        using platform::Failure;
        // Reasons without a counterpart here become Other, and only Other leads to the second,
        // read-only open below that tells a write refusal from a general failure.
        const Failure failure = why == OpenError::Locked       ? Failure::Locked
                                : why == OpenError::Missing    ? Failure::Missing
                                : why == OpenError::NotRegular ? Failure::NotRegular
                                                               : Failure::Other;
        error = fileProblem(path, failure);
        // A file that is there and can be read but not opened for writing.
        if (failure == Failure::Other && mode != OpenMode::Read &&
            ImageFile::open(path, OpenMode::Read))
            error = path + ": not writable";
        return std::nullopt;
    }
    // A size that cannot be had counts as 0 and goes through the same check as a real one.
    const std::uint64_t size = file->size().value_or(0);
    const std::int64_t base = baseOffsetForSize(size);
    if (base < 0) {
        error = path + ": " + wrongSizeReason(size);
        return std::nullopt;
    }
    return OpenImage{std::move(*file), static_cast<std::uint64_t>(base)};
}

}  // namespace

std::optional<OpenImage> openImageForTables(const std::string& path, OpenMode mode,
                                            const std::string& programDir, std::string& notice,
                                            std::string& error) {
    // A recovery that failed does not stop the open here, unlike in openImageForHistory; what it
    // has to tell goes out through `notice`.
    const journal::Recovery earlier = journal::recover(path, programDir);
    notice = earlier.any() ? earlier.describe() : std::string();
    return openChecked(path, mode, error);
}

std::optional<OpenImage> openImageForHistory(const std::string& path, const std::string& programDir,
                                             std::string& notice, std::string& error) {
    const journal::Recovery earlier = journal::recover(path, programDir);
    notice = earlier.any() ? earlier.describe() : std::string();
    // `notice` is already set at this point, so a refused caller can still show it beside `error`.
    if (!earlier.error.empty()) {
        error = earlier.error;
        return std::nullopt;
    }
    return openChecked(path, OpenMode::ReadWrite, error);
}

std::optional<TableData> readImageTable(OpenImage& image, const Table& table, bool reference) {
    return readTableData(table, reference,
                         [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
                             // Regions count from the image base while the file reads from its own
                             // start, so the base is added here.
                             return image.file.read(image.base + at, bytes);
                         });
}

const Table* bindTableToImage(const Table& table, OpenImage& image, std::optional<Table>& storage,
                              const std::string& programDir) {
    if (!table.bindsToImage()) return &table;
    // This reader passes offsets on unchanged, without adding the base as readImageTable does;
    // bindEnemies is given the base separately. The returned pointer leads into `storage`, which
    // must outlive its use.
    storage =
        bindEnemies([&image](std::uint64_t at,
                             std::span<std::uint8_t> bytes) { return image.file.read(at, bytes); },
                    image.base, programDir);
    return storage ? &*storage : nullptr;
}

std::string sharedBytesProblem(std::span<const PlannedTable> planned) {
    struct Run {
        std::uint64_t at;
        std::span<const std::uint8_t> bytes;
        const Table* table;
        int index;
    };
    // The spans point into the plans' newRecords, so the plans must stay unchanged while the runs
    // are in use.
    std::vector<Run> runs;
    for (const PlannedTable& p : planned) {
        for (std::size_t i = 0; i < p.plan->changes.size(); ++i) {
            const int index = p.plan->changes[i].index;
            // A planned record holds its regions joined in order; `from` is where the current one
            // begins in it.
            std::size_t from = 0;
            for (const Region& r : p.table->regions(index)) {
                runs.push_back({r.offset, std::span(p.plan->newRecords[i]).subspan(from, r.length),
                                p.table, index});
                from += r.length;
            }
        }
    }
    // With the runs in order of start, the inner loop can stop at the first one that begins at or
    // past `end`.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.at < b.at; });
    const auto title = [](const Run& r) {
        const std::string name = recordName(*r.table, r.index);
        return r.table->name + " " + r.table->recordKey(r.index) + (name.empty() ? "" : " " + name);
    };
    for (std::size_t a = 0; a < runs.size(); ++a) {
        const std::uint64_t end = runs[a].at + runs[a].bytes.size();
        for (std::size_t b = a + 1; b < runs.size() && runs[b].at < end; ++b) {
            // Runs of one table that overlap (an enemy's behaviour code inside its record) come
            // from one planned record and agree.
            if (runs[a].table == runs[b].table) continue;
            // For runs at 100 (20 bytes) and 112 (16 bytes), offset is 12 and length min(8, 16) =
            // 8: bytes 12–19 of the first are compared with bytes 0–7 of the second.
            const auto offset = static_cast<std::size_t>(runs[b].at - runs[a].at);
            const std::size_t length =
                std::min(runs[a].bytes.size() - offset, runs[b].bytes.size());
            const auto mine = runs[a].bytes.subspan(offset, length);
            if (std::equal(mine.begin(), mine.end(), runs[b].bytes.begin())) continue;
            return title(runs[a]) + " and " + title(runs[b]) +
                   " hold the same bytes of the image, changed differently: change them through "
                   "one of the two tables; nothing was written";
        }
    }
    return {};
}

}  // namespace orvane::core::tables
