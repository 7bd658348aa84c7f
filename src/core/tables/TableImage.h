#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/image/ImageFile.h"
#include "core/journal/Edit.h"
#include "core/tables/ApplyEdit.h"
#include "core/tables/Table.h"
#include "core/tables/TableOps.h"

namespace orvane::core::tables {

// What every table command (and the Python module) does around the tables: opening the image
// with the size check, reading and binding its tables, and checking plans that are written
// together. The texts are English, for the command line and scripts.

// An image opened for one table operation: checked for its size, with its base offset.
struct OpenImage {
    ImageFile file;
    std::uint64_t base;
};

// An operation killed part-way is put back first (`notice` then says so; empty otherwise). Then
// the image is opened and its size checked; nothing, with the reason in `error` (naming the
// file), when it cannot be used.
std::optional<OpenImage> openImageForTables(const std::string& path, OpenMode mode,
                                            const std::string& programDir, std::string& notice,
                                            std::string& error);
// The same, for writing, for what stands on the history (a checkpoint names what the image holds,
// a revert writes over it): an interrupted operation that could not be put back refuses it,
// with the reason in `error`.
std::optional<OpenImage> openImageForHistory(const std::string& path, const std::string& programDir,
                                             std::string& notice, std::string& error);

// Why a table of an opened image could not be had.
inline constexpr const char* kUnreadableImage = "the image could not be read";

// A whole table (live or reference copy) in as few transfers as its layout allows; nothing on
// a short read.
std::optional<TableData> readImageTable(OpenImage& image, const Table& table,
                                        bool reference = false);

// The table bound to the image where its records are found in the image (the enemy units),
// kept in `storage`; else the table itself. Nothing when the image could not be read.
const Table* bindTableToImage(const Table& table, OpenImage& image, std::optional<Table>& storage,
                              const std::string& programDir);

// Two tables can hold the same bytes (an ally's growth record is a record of the growth table
// too), each planned from the image as read: where two plans change such bytes differently,
// the one written last would undo the other's change. Why, naming both records, when that is
// so; empty when every shared byte is planned alike.
std::string sharedBytesProblem(std::span<const PlannedTable> planned);

}  // namespace orvane::core::tables
