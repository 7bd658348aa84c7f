// The item table as data: the fields of the weapon and item page, through the item codec.
#include "core/item/ItemRecord.h"
#include "core/lists/NameLists.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {
namespace {

namespace f = itemfield;
namespace effect = itemeffect;

constexpr std::size_t kTypeAt = 0, kNumbersAt = 1;
constexpr std::size_t kNamedNumbers = f::kNumbers.size() - 1;  // all but the effect code
constexpr std::size_t kUnlimitedAt = kNumbersAt + kNamedNumbers, kRankAt = kUnlimitedAt + 1,
                      kWomenOnlyAt = kRankAt + 1, kWeaponEffectAt = kWomenOnlyAt + 1,
                      kAccessoryEffectAt = kWeaponEffectAt + 1, kFlagsAt = kAccessoryEffectAt + 1;
constexpr int kFlags = f::kFlagBytes * 8;

std::vector<Field> itemFields() {
    auto last = [](const std::vector<std::string>& list) {
        return static_cast<std::int64_t>(list.size()) - 1;
    };
    std::vector<Field> fields{{"type", 0, last(weaponTypeNames()), &weaponTypeNames()}};
    for (std::size_t i = 0; i < kNamedNumbers; ++i)
        fields.push_back({f::kNumbers[i].name, f::kNumbers[i].min, f::kNumbers[i].max});
    fields.push_back({"unlimited_range", 0, 1});
    fields.push_back({"rank", 0, last(weaponRankNames()), &weaponRankNames()});
    fields.push_back({"women_only", 0, 1});
    fields.push_back({"weapon_effect", 0, last(weaponEffectNames()), &weaponEffectNames()});
    fields.push_back(
        {"accessory_effect", 0, last(accessoryEffectNames()), &accessoryEffectNames()});
    for (int n = 0; n < kFlags; ++n) fields.push_back({"flag_" + std::to_string(n), 0, 1});
    return fields;
}

int numberOf(const ItemValues& v, std::size_t i) {
    return f::kNumbers[i].field.width == 0 ? v.attackCount : v.field(f::kNumbers[i].field);
}

Values decode(int, std::span<const std::uint8_t> record) {
    const ItemValues v = decodeItem(record.first<itemtable::kStride>());
    Values out{v.type};
    for (std::size_t i = 0; i < kNamedNumbers; ++i) out.push_back(numberOf(v, i));
    const effect::Selection s = effect::decode(v.field(f::kEffectCode), v.type);
    out.insert(out.end(), {v.unlimitedRange, v.rank, v.womenOnly, s.weapon, s.accessory});
    for (int n = 0; n < kFlags; ++n)
        out.push_back((v.flags[static_cast<std::size_t>(n / 8)] >> (n % 8)) & 1);
    return out;
}

void encode(int, std::span<std::uint8_t> record, const Values& values) {
    const auto bytes = record.first<itemtable::kStride>();
    ItemValues v = decodeItem(bytes);
    auto at = [&values](std::size_t i) { return static_cast<int>(values[i]); };
    v.type = at(kTypeAt);
    for (std::size_t i = 0; i < kNamedNumbers; ++i) {
        if (f::kNumbers[i].field.width == 0)
            v.attackCount = at(kNumbersAt + i);
        else
            v.field(f::kNumbers[i].field) = at(kNumbersAt + i);
    }
    v.unlimitedRange = values[kUnlimitedAt] != 0;
    v.womenOnly = values[kWomenOnlyAt] != 0;
    v.field(f::kEffectCode) = effect::encode({at(kWeaponEffectAt), at(kAccessoryEffectAt)});
    v.flags.fill(0);
    for (int n = 0; n < kFlags; ++n) {
        if (values[kFlagsAt + static_cast<std::size_t>(n)])
            v.flags[static_cast<std::size_t>(n / 8)] |= static_cast<std::uint8_t>(1u << (n % 8));
    }
    // As on the page: no rank for "实数武器/道具" nor for a rank without a name; a type without
    // an entry stays as read.
    const bool rankFree = (v.flags[f::kRankFreeFlag / 8] >> (f::kRankFreeFlag % 8)) & 1;
    const int rank = at(kRankAt);
    v.rank = !rankFree && rank >= 0 && rank < static_cast<int>(weaponRankNames().size()) ? rank : 0;
    encodeItem(v, bytes, {.keepType = v.type >= static_cast<int>(weaponTypeNames().size())});
}

std::vector<BitField> knownBits(int) {
    std::vector<BitField> bits{f::kType, f::kRank, f::kByte28,
                               BitField{f::kFlagByte * 8, f::kFlagBytes * 8}};
    for (const f::Number& n : f::kNumbers) {
        if (n.field.width > 0) bits.push_back(n.field);
    }
    return bits;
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
        .fields = itemFields(),
        .displayName = [](int number) { return nameAt(itemNames(), number); },
        .decode = &decode,
        .encode = &encode,
        .knownBits = &knownBits,
    };
    return t;
}

}  // namespace orvane::core::tables
