// The personal weapon table as data: 21 entries of an item and its owner (a line of
// CharList.txt). The image holds no reference copy; the game's own table, which the dialog's
// "RESET" writes, stands in for it.
#include "core/item/PersonalWeapons.h"
#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "core/tables/FieldWalk.h"

namespace orvane::core::tables {
namespace {

namespace pw = personalweapons;

// The entry's fields in the table's order, each bound to its value.
void walk(FieldWalk& w, pw::Entry& e) {
    w(pw::kItemDef, e.item);
    w(pw::kOwnerDef, e.owner);
}

void decode(const Table&, int, std::span<const std::uint8_t> record, Values& out) {
    pw::Entry e = pw::decodeEntry(record.first<pw::kEntryBytes>());
    FieldWalk w(out);
    walk(w, e);
}

void encode(const Table&, int, std::span<std::uint8_t> record, const Values& values) {
    pw::Entry e;
    FieldWalk w(values);
    walk(w, e);
    // As in the dialog: no entry has only one of its numbers 0.
    if (e.item == 0 || e.owner == 0) e = {};
    pw::encodeEntry(e, record.first<pw::kEntryBytes>());
}

std::vector<BitField> knownBits(const Table&, int) {
    return fieldBits([](FieldWalk& w) {
        pw::Entry e;
        walk(w, e);
    });
}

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
        .fields = listFields([](FieldWalk& w) {
            pw::Entry e;
            walk(w, e);
        }),
        .functions = {.builtInReference = &defaults,
                      .displayName = [](const Table&, int) { return std::string(); },
                      .decode = &decode,
                      .encode = &encode,
                      .knownBits = &knownBits},
    };
    return t;
}

}  // namespace orvane::core::tables
