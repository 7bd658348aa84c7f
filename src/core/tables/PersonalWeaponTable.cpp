// The personal weapon table as data: 21 entries of an item and its owner (a line of
// CharList.txt). The image holds no reference copy; the game's own table, which the dialog's
// "RESET" writes, stands in for it.
#include "core/item/PersonalWeapons.h"
#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {
namespace {

namespace pw = personalweapons;

Values decode(const Table&, int, std::span<const std::uint8_t> record) {
    const BitField item{0, 16, true}, owner{16, 16, true};
    return {item.read(record), owner.read(record)};
}

void encode(const Table&, int, std::span<std::uint8_t> record, const Values& values) {
    // As in the dialog: no entry has only one of its numbers 0.
    const bool empty = values[0] == 0 || values[1] == 0;
    BitField{0, 16, true}.write(record, empty ? 0 : values[0]);
    BitField{16, 16, true}.write(record, empty ? 0 : values[1]);
}

std::vector<BitField> knownBits(const Table&, int) { return {{0, 16}, {16, 16}}; }

std::span<const std::uint8_t> defaults() {
    static const pw::Bytes bytes = pw::defaultBytes();
    return bytes;
}

}  // namespace

const Table& personalWeaponsTable() {
    static const Table t{
        .name = "personal-weapons",
        .offset = pw::kOffset,
        .backupOffset = pw::kOffset,  // no copy in the image: see builtInReference
        .count = pw::kEntries,
        .stride = pw::kEntryBytes,
        .firstNumber = 1,
        .restoreAll = {{pw::kOffset, pw::kOffset, pw::kBytes}},
        .fields = {{"item", 0, static_cast<std::int64_t>(itemNames().size()) - 1, &itemNames()},
                   {"owner", 0, kCharListOwners - 1}},
        .functions = {.builtInReference = &defaults,
                      .displayName = [](const Table&, int) { return std::string(); },
                      .decode = &decode,
                      .encode = &encode,
                      .knownBits = &knownBits},
    };
    return t;
}

}  // namespace orvane::core::tables
