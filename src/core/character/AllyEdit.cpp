/*
 * Turns one ally's raw parts into values and back, and lists the image runs that write them. The
 * path is decodeAlly on the bytes read, a change to the values, encodeAlly over those same bytes,
 * then allyRuns, which takes its offsets from allyPlaces. Nothing is read from or written to the
 * image here.
 */
#include "core/character/AllyEdit.h"

namespace orvane::core {

AllyPlaces allyPlaces(int ally) {
    const AllyRow& row = chartable::kRows[static_cast<std::size_t>(ally)];
    AllyPlaces p;
    p.record = row.recordOffset;
    for (std::size_t k = 0; k < p.itemSlots.size(); ++k)
        p.itemSlots[k] = row.recordOffset + unitrecord::kSlotsAt + k * unitrecord::kSlotStride;
    // All four places are filled, but only the first `entries` are the ally's. Ally 0 has two, at
    // 0x8E62938 and 0x8E62940; its third place, 0x8E62948, is already the start of the next ally's
    // block.
    for (std::size_t k = 0; k < p.inventory.size(); ++k)
        p.inventory[k] = row.recordOffset + chartable::kInventoryAt + k * inventory::kEntryBytes;
    p.entries = chartable::inventoryEntries(row.inventoryKind);
    p.growth = chartable::growthOffset(row.growthIndex);
    return p;
}

AllyValues decodeAlly(const AllyBytes& bytes) {
    AllyValues v;
    v.unit = decodeCharacter(bytes.record);
    for (std::size_t k = 0; k < v.itemSlots.size(); ++k)
        v.itemSlots[k] = decodeSlot(bytes.itemSlots[k]);
    for (std::size_t k = 0; k < static_cast<std::size_t>(bytes.entries); ++k)
        v.inventory[k] = decodeInventoryEntry(bytes.inventory[k]);
    v.growth = decodeGrowth(bytes.growth);
    return v;
}

AllyBytes encodeAlly(const AllyValues& values, const AllyBytes& asRead) {
    AllyBytes out = asRead;
    encodeCharacter(values.unit, out.record);
    for (std::size_t k = 0; k < out.itemSlots.size(); ++k)
        encodeSlot(values.itemSlots[k], out.itemSlots[k]);
    for (std::size_t k = 0; k < static_cast<std::size_t>(out.entries); ++k)
        encodeInventoryEntry(values.inventory[k], out.inventory[k]);
    encodeGrowth(values.growth, out.growth);
    return out;
}

std::vector<ImageRun> allyRuns(int ally, const AllyBytes& bytes) {
    const AllyPlaces p = allyPlaces(ally);
    std::vector<ImageRun> runs;
    const auto add = [&runs](std::uint64_t at, std::span<const std::uint8_t> b) {
        runs.push_back({at, {b.begin(), b.end()}});
    };
    add(p.record, bytes.record);
    for (std::size_t k = 0; k < p.itemSlots.size(); ++k) add(p.itemSlots[k], bytes.itemSlots[k]);
    // The count is that of the bytes held, not p.entries: with 0 held, no inventory run is made
    // and the image keeps its own.
    for (std::size_t k = 0; k < static_cast<std::size_t>(bytes.entries); ++k)
        add(p.inventory[k], bytes.inventory[k]);
    add(p.growth, bytes.growth);
    return runs;
}

}  // namespace orvane::core
