#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "core/records/BitField.h"
#include "core/records/FieldDef.h"

namespace orvane::core {

// The personal weapon table: 21 entries of an item number and the owner's number (a line of
// CharList.txt), both 16-bit; an entry whose two numbers are 0 is empty.
namespace personalweapons {
inline constexpr std::uint64_t kOffset = 0xD62CF0;  // from the image base
inline constexpr int kEntries = 21;
inline constexpr int kEntryBytes = 4;
inline constexpr int kBytes = kEntries * kEntryBytes;  // 84

// Both numbers are signed 16-bit values as stored.
struct Entry {
    int item = 0;
    int owner = 0;
    bool empty() const { return item == 0 && owner == 0; }
    bool operator==(const Entry&) const = default;
};
// The two numbers of an entry, in bits of the entry.
inline constexpr BitField kItem{0, 16, true};
inline constexpr BitField kOwner{16, 16, true};
// What the dialog and the command line accept for them.
inline constexpr FieldDef kItemDef{"item", kItem, 0, 0, &itemNames};
inline constexpr FieldDef kOwnerDef{"owner", kOwner, 0, kCharListOwners - 1};

using Table = std::array<Entry, kEntries>;
using Bytes = std::array<std::uint8_t, kBytes>;
// The game's own table, which "RESET" writes back.
inline constexpr std::array<Entry, kEntries> kDefaults = {{
    {256, 132}, {200, 90}, {59, 149},  {58, 129},  {57, 83},   {46, 129},  {338, 83},
    {264, 125}, {66, 111}, {169, 109}, {109, 128}, {203, 125}, {271, 127}, {229, 124},
    {55, 110},  {511, 83}, {62, 83},   {303, 131}, {51, 86},   {209, 90},  {499, 83},
}};

// One entry's two numbers in its bytes: the one codec of the dialog's table and of the
// personal-weapons table of the command line.
Entry decodeEntry(std::span<const std::uint8_t, kEntryBytes> entry);
void encodeEntry(const Entry& e, std::span<std::uint8_t, kEntryBytes> entry);
Table decode(std::span<const std::uint8_t, kBytes> bytes);
Bytes encode(const Table& table);
// The table "FIX" writes: the entries that are not empty first, in their order, then the empty
// ones. Whole entries move: an entry with only one of its numbers 0 stays an entry.
Table packed(const Table& table);
Bytes defaultBytes();
}  // namespace personalweapons

}  // namespace orvane::core
