#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image/ImageFile.h"
#include "core/journal/Edit.h"
#include "core/tables/Table.h"
#include "core/tables/TableImage.h"

namespace orvane::cli {

// An image opened for one table command: checked for its size, with its base offset. Prints
// the reason to stderr and returns nothing when it cannot be used.
using OpenImage = core::tables::OpenImage;
std::optional<OpenImage> openTableImage(const std::string& path, core::OpenMode mode);

// A whole table (live or reference copy) in as few transfers as its layout allows; nothing
// (reason printed) on a short read.
std::optional<core::tables::TableData> readTable(OpenImage& image, const core::tables::Table& table,
                                                 bool reference = false);

// The table bound to the image where its records are found in the image (the enemy units),
// kept in `storage`; else the table itself. Nothing (reason printed) when that fails.
const core::tables::Table* bindToImage(const core::tables::Table& table, OpenImage& image,
                                       std::optional<core::tables::Table>& storage);

// The table named `name`, or nothing with the list of tables printed.
const core::tables::Table* tableNamed(const std::string& name);

// Prints why a journaled write did not go through; true when it did.
bool reportCommit(const core::journal::CommitResult& result);

}  // namespace orvane::cli
