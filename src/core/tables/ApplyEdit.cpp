#include "core/tables/ApplyEdit.h"

#include <utility>

namespace orvane::core::tables {

journal::CommitResult commitPlans(ImageFile& image, const std::string& programDir,
                                  const std::string& operation, std::uint64_t base,
                                  std::span<const PlannedTable> plans) {
    journal::Edit edit(image, programDir, operation);
    for (const PlannedTable& p : plans) {
        for (std::size_t i = 0; i < p.plan->changes.size(); ++i) {
            const int index = p.plan->changes[i].index;
            const auto old = p.data->record(index);
            const std::span<const std::uint8_t> record = p.plan->newRecords[i];
            std::size_t at = 0;
            // The edit, not this loop, leaves out what changes nothing: a run that overlaps
            // another must land last even when it does not change.
            for (const Region& region : p.table->regions(index)) {
                const auto before = old.subspan(at, region.length);
                const auto after = record.subspan(at, region.length);
                edit.add({base + region.offset,
                          {before.begin(), before.end()},
                          {after.begin(), after.end()}});
                at += region.length;
            }
        }
    }
    return edit.commit();
}

std::string countedRecords(const Table& table, std::size_t count) {
    // By the table's name, but for one record, and for the growth table, which is no plural.
    static const struct {
        const char *table, *one, *many;
    } kNames[] = {
        {"classes", "class", "classes"},
        {"items", "item", "items"},
        {"allies", "ally", "allies"},
        {"growth", "growth record", "growth records"},
        {"personal-weapons", "personal weapon", "personal-weapons"},
        {"enemies", "enemy", "enemies"},
    };
    std::string word = table.name;
    for (const auto& n : kNames) {
        if (table.name == n.table) word = count == 1 ? n.one : n.many;
    }
    return std::to_string(count) + " " + word;
}

std::string countedRecords(std::span<const PlannedTable> plans) {
    std::string out;
    for (const PlannedTable& p : plans) {
        if (p.plan->changes.empty()) continue;
        out += (out.empty() ? "" : ", ") + countedRecords(*p.table, p.plan->changes.size());
    }
    return out;
}

}  // namespace orvane::core::tables
