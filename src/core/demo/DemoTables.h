#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/image/ImageFile.h"

namespace orvane::core {

// Writes made-up but plausible game tables (live and backup copies) into the demo image.
bool writeDemoClassTable(ImageFile& image);
bool writeDemoItemTable(ImageFile& image);
bool writeDemoAllyTables(ImageFile& image);  // characters, growth, personal weapons

// The demo tables' bytes, from which the others are made to agree with them.
std::vector<std::uint8_t> demoClassTable();  // all 244 records
std::vector<std::uint8_t> demoItemTable();   // what the item page's "全部还原" copies

// Writes `bytes` at `at` (from the image base), one copy.
bool writeDemoBytes(ImageFile& image, std::uint64_t at, std::span<const std::uint8_t> bytes);
// Writes `bytes` at `live` and the same at `backup` (the untouched copy the restores use).
bool writeDemoTable(ImageFile& image, std::uint64_t live, std::uint64_t backup,
                    std::span<const std::uint8_t> bytes);

// A small deterministic generator, so the demo image is the same on every machine.
struct Dice {
    std::uint32_t state;
    int roll(int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
    }
};

}  // namespace orvane::core
