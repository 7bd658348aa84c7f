#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/character/CharacterRecord.h"
#include "core/character/CharacterTable.h"

namespace orvane::core {

// One edit of an ally, the same for the ally page's confirm and for the allies table (apply,
// revert, the Python module): the ally's parts as read, the values written over them, and the
// runs of the image that the edit writes, each with its new bytes.

// Where an ally's parts lie, from the image base.
struct AllyPlaces {
    std::uint64_t record = 0;
    std::array<std::uint64_t, unitrecord::kSlotCount> itemSlots{};
    std::array<std::uint64_t, inventory::kMaxEntries> inventory{};
    int entries = 0;  // the inventory entries the ally has
    std::uint64_t growth = 0;
};
AllyPlaces allyPlaces(int ally);

// An ally's parts as read: its character record, its eight item slot entries, its inventory
// entries and its growth record. `entries` says how many inventory entries the edit holds: the
// allies table holds all the ally has, the page none (the inventory is the bag's, written
// apart, and the page never writes it back).
struct AllyBytes {
    std::array<std::uint8_t, unitrecord::kBytes> record{};
    std::array<std::array<std::uint8_t, unitrecord::kSlotBytes>, unitrecord::kSlotCount>
        itemSlots{};
    std::array<std::array<std::uint8_t, inventory::kEntryBytes>, inventory::kMaxEntries>
        inventory{};
    int entries = 0;
    std::array<std::uint8_t, growthfield::kBytes> growth{};
};

// An ally decoded; the inventory entries beyond those held are left at their defaults.
struct AllyValues {
    CharacterValues unit;
    std::array<SlotEntry, unitrecord::kSlotCount> itemSlots{};
    std::array<InventoryEntry, inventory::kMaxEntries> inventory{};
    GrowthValues growth;
};

AllyValues decodeAlly(const AllyBytes& bytes);
// `values` written over the ally as read: each part through its codec, which changes only the
// bits it writes.
AllyBytes encodeAlly(const AllyValues& values, const AllyBytes& asRead);

// A run of the image an edit writes: where it lies, from the image base, and its bytes.
struct ImageRun {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};
// The runs `bytes` of ally `ally` make, in this order: the record, the slot entries, the
// inventory entries held, the growth record.
std::vector<ImageRun> allyRuns(int ally, const AllyBytes& bytes);

}  // namespace orvane::core
