#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/image/ImageFile.h"
#include "core/journal/Edit.h"
#include "core/tables/Table.h"
#include "core/tables/TableOps.h"

namespace orvane::core::tables {

// What a plan of one table changes, with the records it was planned from: the table as bound to
// the image, its records as read, and the plan (a dump's or a changeset's).
struct PlannedTable {
    const Table* table = nullptr;
    const TableData* data = nullptr;
    const ApplyPlan* plan = nullptr;
};

// The plans of several tables (of one file or of several) written as ONE edit of the image at
// `base`: one journal entry, which undo takes back whole. Each record's runs are staged on their
// own, in the record's order (where they overlap, as an enemy's behaviour code lies inside its
// record, the later one lands last). An edit that changes nothing writes nothing.
journal::CommitResult commitPlans(ImageFile& image, const std::string& programDir,
                                  const std::string& operation, std::uint64_t base,
                                  std::span<const PlannedTable> plans);

// How many records of a table a plan changes, as the journal's operation names count them:
// "1 item", "3 items", "2 growth records".
std::string countedRecords(const Table& table, std::size_t count);
// The same for several tables, in their order: "3 items, 1 class".
std::string countedRecords(std::span<const PlannedTable> plans);

}  // namespace orvane::core::tables
