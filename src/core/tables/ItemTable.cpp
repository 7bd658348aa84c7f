// The item table as data: the fields of the weapon and item page, through the item codec.
#include "core/item/ItemRecord.h"
#include "core/lists/NameLists.h"
#include "core/tables/FieldWalk.h"

namespace orvane::core::tables {
namespace {

namespace f = itemfield;
namespace effect = itemeffect;

constexpr std::size_t kNamedNumbers = f::kNumbers.size() - 1;  // all but the effect code
constexpr int kFlags = f::kFlagBytes * 8;

// An item decoded, with its effect code as the entries of the two effect lists.
struct Item {
    ItemValues v;
    effect::Selection effect;
};

// The item's fields in the table's order, each bound to its decoded value.
void walk(FieldWalk& w, Item& item) {
    ItemValues& v = item.v;
    w(itemdefs::kType, v.type);
    for (std::size_t i = 0; i < kNamedNumbers; ++i) {
        const FieldDef& n = f::kNumbers[i];
        int& value = n.bits.width == 0 ? v.attackCount : v.field(n.bits);
        w(n, value);
    }
    w(itemdefs::kUnlimitedRange, v.unlimitedRange);
    w(itemdefs::kRank, v.rank);
    w(itemdefs::kWomenOnly, v.womenOnly);
    w(itemdefs::kWeaponEffect, item.effect.weapon);
    w(itemdefs::kAccessoryEffect, item.effect.accessory);
    for (int n = 0; n < kFlags; ++n) {
        std::uint8_t& byte = v.flags[static_cast<std::size_t>(n / 8)];
        const auto bit = static_cast<std::uint8_t>(1u << (n % 8));
        bool set = (byte & bit) != 0;
        w("flag_", n, itemdefs::kFlag, set);
        byte = static_cast<std::uint8_t>(set ? byte | bit : byte & ~bit);
    }
}

Item read(std::span<const std::uint8_t, itemtable::kStride> bytes) {
    Item item{decodeItem(bytes), {}};
    item.effect = effect::decode(item.v.field(f::kEffectCode), item.v.type);
    return item;
}

void decode(const Table&, int, std::span<const std::uint8_t> record, Values& out) {
    Item item = read(record.first<itemtable::kStride>());
    FieldWalk w(out);
    walk(w, item);
}

void encode(const Table&, int, std::span<std::uint8_t> record, const Values& values) {
    const auto bytes = record.first<itemtable::kStride>();
    Item item = read(bytes);
    FieldWalk w(values);
    walk(w, item);
    ItemValues& v = item.v;
    v.field(f::kEffectCode) = effect::encode(item.effect);
    // As on the page: no rank for "实数武器/道具" nor for a rank without a name; a type without
    // an entry stays as read.
    const bool rankFree = (v.flags[f::kRankFreeFlag / 8] >> (f::kRankFreeFlag % 8)) & 1;
    if (rankFree || v.rank < 0 || v.rank > itemdefs::kRank.last()) v.rank = 0;
    encodeItem(v, bytes, {.keepType = v.type > itemdefs::kType.last()});
}

std::vector<BitField> knownBits(const Table&, int) {
    // The same for every item: walked once, not at every record a plan or a diff looks at.
    static const std::vector<BitField> known = [] {
        std::vector<BitField> bits = fieldBits([](FieldWalk& w) {
            Item item;
            walk(w, item);
        });
        // The effect code is written through the two effect lists, which have no bits of their
        // own; byte 28 holds the women-only bit and the attack count; the flags are bits of
        // their bytes.
        bits.insert(bits.end(),
                    {f::kEffectCode, f::kByte28, {f::kFlagByte * 8, f::kFlagBytes * 8}});
        return bits;
    }();
    return known;
}

// The fields with the flags' captions, given once here rather than at every flag of every record
// read.
std::vector<Field> withFlagCaptions(std::vector<Field> fields) {
    int n = 0;
    for (Field& field : fields) {
        if (field.name == "flag_" + std::to_string(n))
            field.caption = itemdefs::kFlagCaptions[static_cast<std::size_t>(n++)];
    }
    return fields;
}

}  // namespace

const Table& itemsTable() {
    static const Table t{
        .name = "items",
        .offset = itemtable::kOffset,
        .backupOffset = itemtable::kBackupOffset,
        .count = itemtable::kCount,
        .stride = itemtable::kStride,
        .firstNumber = 1,
        .restoreAll = {{itemtable::kOffset, itemtable::kBackupOffset, itemtable::kRestoreAllBytes}},
        .fields = withFlagCaptions(listFields([](FieldWalk& w) {
            Item item;
            walk(w, item);
        })),
        .functions = {.displayName = [](const Table&,
                                        int number) { return nameAt(itemNames(), number); },
                      .decode = &decode,
                      .encode = &encode,
                      .knownBits = &knownBits},
    };
    return t;
}

}  // namespace orvane::core::tables
