#pragma once

// What the tests of edits made both ways share: the same values once through a page and once
// through apply on a second image, whose bytes must then agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/tables/ApplyEdit.h"
#include "core/tables/TableImage.h"
#include "support/TestImage.h"

namespace orvane::test {

// The seed of a run of random edits: ORVANE_EDIT_SEED where given (to repeat a failed run),
// else a new one; the tests say it on failure.
inline unsigned testSeed() {
    if (const char* given = std::getenv("ORVANE_EDIT_SEED"))
        return static_cast<unsigned>(std::stoul(given));
    return std::random_device{}();
}

// One field of a table given a value.
struct FieldSet {
    std::string field;
    std::int64_t value;
};

// Record `index` of `table` in the image at `path` with `sets` written over its values as
// read, as apply writes a dump: planned, then committed as one edit through the journal. Why
// not, or empty when it was written.
inline std::string applyValues(const std::string& path, const std::string& home,
                               const core::tables::Table& table, int index,
                               const std::vector<FieldSet>& sets) {
    namespace tables = core::tables;
    std::string notice, error;
    auto image = tables::openImageForTables(path, core::OpenMode::ReadWrite, home, notice, error);
    if (!image) return error;
    const auto data = tables::readImageTable(*image, table);
    if (!data) return tables::kUnreadableImage;
    const auto before = data->record(index);
    const tables::Values current = table.decode(index, before);
    tables::Values wanted = current;
    for (const FieldSet& s : sets) {
        const int i = table.fieldIndex(s.field);
        if (i < 0) return "no field " + s.field;
        wanted[static_cast<std::size_t>(i)] = s.value;
    }
    tables::ApplyPlan plan;
    tables::planRecord(plan, table, index, before, current, wanted);
    const tables::PlannedTable planned[] = {{&table, &*data, &plan}};
    const auto result = tables::commitPlans(image->file, home, "apply", image->base, planned);
    return result.ok ? std::string() : result.failure();
}

// The first byte of the runs of `regions` (from the image base, of images whose base is 0)
// where the two images differ; nothing where they agree.
inline std::optional<std::uint64_t> firstDifferenceIn(
    const std::string& a, const std::string& b, const std::vector<core::tables::Region>& regions) {
    for (const core::tables::Region& r : regions) {
        const std::string x = readRange(a, r.offset, r.length);
        const std::string y = readRange(b, r.offset, r.length);
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (i >= y.size() || x[i] != y[i]) return r.offset + i;
        }
    }
    return std::nullopt;
}

// A random number in [0, n).
inline int below(std::mt19937& random, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}
// A random value of `field` of `table`, in its range.
inline std::int64_t inRange(std::mt19937& random, const core::tables::Table& table,
                            const std::string& field) {
    const core::tables::Field& f = table.fields[static_cast<std::size_t>(table.fieldIndex(field))];
    return std::uniform_int_distribution<std::int64_t>(f.min, f.max)(random);
}

// `edits` random edits made both ways, from the images at `onPage` and `applied` as equal:
// `onThePage(index, sets)` changes record `index` of `table` on the page, as a user would,
// puts what it set into `sets` and confirms; the same values are then applied to `applied`.
// Record `index` of both must agree after each edit, and every byte of both at the end.
template <class OnThePage>
void editBothWays(std::mt19937& random, const core::tables::Table& table, const std::string& onPage,
                  const std::string& applied, const std::string& home, int edits,
                  OnThePage&& onThePage) {
    const unsigned seed = testSeed();
    SCOPED_TRACE("ORVANE_EDIT_SEED=" + std::to_string(seed));
    random.seed(seed);
    ASSERT_EQ(differenceBetween(onPage, applied), std::nullopt);
    for (int edit = 0; edit < edits; ++edit) {
        const int index = below(random, table.count);
        std::vector<FieldSet> sets;
        SCOPED_TRACE("edit " + std::to_string(edit) + ", " + table.name + " " +
                     table.recordKey(index));
        onThePage(index, sets);
        if (testing::Test::HasFatalFailure()) return;
        std::string what = "set:";
        for (const FieldSet& s : sets) what += " " + s.field + "=" + std::to_string(s.value);
        SCOPED_TRACE(what);
        ASSERT_EQ(applyValues(applied, home, table, index, sets), "");
        // The record's bytes after each edit, to name the edit that first differs.
        ASSERT_EQ(firstDifferenceIn(onPage, applied, table.regions(index)), std::nullopt);
    }
    EXPECT_EQ(differenceBetween(onPage, applied), std::nullopt);
}

}  // namespace orvane::test
