/*
 * Reads single records of the item and class tables from an open image, refusing a number outside
 * its table before touching the file.
 */
#include "core/unit/GameReads.h"

#include <array>

#include "core/class/ClassRecord.h"
#include "core/image/ImageSize.h"
#include "core/item/ItemRecord.h"

namespace orvane::core {

namespace {
std::uint64_t itemAt(std::uint64_t base, int item) {
    // Items count from 1 and records from 0, so item 1 is record 0; the range is checked by the
    // callers.
    return imagePosition(base, itemtable::kOffset, item - 1, itemtable::kStride);
}
}  // namespace

std::optional<int> readItemType(ImageFile& file, std::uint64_t base, int item) {
    if (item < 1 || item > itemtable::kCount) return std::nullopt;
    std::array<std::uint8_t, 1> byte0{};
    file.read(itemAt(base, item), byte0);
    return static_cast<int>(itemfield::kType.read(byte0));
}

int readItemQuantity(ImageFile& file, std::uint64_t base, int item) {
    if (item < 1 || item > itemtable::kCount) return 0;
    // The first eight bytes are enough for the quantity, so the rest of the record is not read.
    std::array<std::uint8_t, 8> head{};
    file.read(itemAt(base, item), head);
    return static_cast<int>(itemfield::kQuantity.read(head));
}

std::vector<std::uint8_t> readClassRecord(ImageFile& file, std::uint64_t base, int classIndex) {
    if (classIndex < 0 || classIndex >= classtable::kCount) return {};
    std::vector<std::uint8_t> record(classtable::kStride);
    file.read(imagePosition(base, classtable::kOffset, classIndex, classtable::kStride), record);
    return record;
}

}  // namespace orvane::core
