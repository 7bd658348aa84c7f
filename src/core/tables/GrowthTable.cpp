// The growth table as data: all 1,566 growth records, with the fields of the ally page's growth
// groups; and those fields for the allies table.
#include "core/character/CharacterTable.h"
#include "core/lists/NameLists.h"
#include "core/tables/GrowthFields.h"

namespace orvane::core::tables {

namespace growth {

void appendKnownBits(std::vector<BitField>& bits, int bit) {
    FieldWalk w(bits);
    w.at(bit);
    GrowthValues v;
    walk(w, v);
}

}  // namespace growth

namespace {

void decode(const Table&, int, std::span<const std::uint8_t> record, Values& out) {
    GrowthValues v = decodeGrowth(record.first<growthfield::kBytes>());
    FieldWalk w(out);
    growth::walk(w, v);
}

void encode(const Table&, int, std::span<std::uint8_t> record, const Values& values) {
    const auto bytes = record.first<growthfield::kBytes>();
    GrowthValues v = decodeGrowth(bytes);
    FieldWalk w(values);
    growth::walk(w, v);
    encodeGrowth(v, bytes);
}

std::vector<BitField> knownBits(const Table&, int) {
    std::vector<BitField> bits;
    growth::appendKnownBits(bits, 0);
    return bits;
}

// The name of the ally whose growth record it is; the other units' names are not ours to know.
std::string growthName(const Table&, int index) {
    for (std::size_t a = 0; a < chartable::kRows.size(); ++a) {
        if (chartable::kRows[a].growthIndex == index)
            return nameAt(allyNames(), static_cast<int>(a));
    }
    return {};
}

}  // namespace

const Table& growthTable() {
    static const Table t{
        .name = "growth",
        .offset = chartable::kGrowthOffset,
        .backupOffset = chartable::kGrowthBackupOffset,
        .count = chartable::kGrowthCount,
        .stride = chartable::kGrowthStride,
        .firstNumber = 0,
        .restoreAll = {{chartable::kGrowthOffset, chartable::kGrowthBackupOffset,
                        chartable::kGrowthTableBytes}},
        .fields = listFields([](FieldWalk& w) {
            GrowthValues v;
            growth::walk(w, v);
        }),
        .functions = {.displayName = &growthName,
                      .decode = &decode,
                      .encode = &encode,
                      .knownBits = &knownBits},
    };
    return t;
}

}  // namespace orvane::core::tables
