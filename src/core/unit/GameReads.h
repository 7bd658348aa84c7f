#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/image/ImageFile.h"

namespace orvane::core {

// The few reads of other tables that the unit pages make, from an image already open; `base` is
// the image base offset.

// The item type of item `item` (1–642): byte 0 of its record AND 0x1F; nothing for a number
// without a record.
std::optional<int> readItemType(ImageFile& file, std::uint64_t base, int item);
// Its quantity (maximum uses); 0 for a number without a record.
int readItemQuantity(ImageFile& file, std::uint64_t base, int item);
// The 100-byte class record of class index 0–243; empty for any other index (class byte 0 or
// above 244: no class, so no permissions and class stats of 0).
std::vector<std::uint8_t> readClassRecord(ImageFile& file, std::uint64_t base, int classIndex);

}  // namespace orvane::core
