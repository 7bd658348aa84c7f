#pragma once

#include <string>
#include <vector>

#include "core/image/ImageFile.h"

namespace orvane::core {

// The demo image's enemy units: every one of the 129 unit blocks (and its reference copy) holds
// a few units, each a unit tag, its record, its item slots and behaviour entries, and the block
// ends with the end tag. The demo EnemyList.txt names them: one section per chapter, one group
// per block, one name (the unit's class) per unit, so every entry shows a unit.
bool writeDemoEnemyBlocks(ImageFile& image);

// The demo EnemyList.txt as UTF-8 lines.
std::vector<std::string> demoEnemyListLines();

// Writes EnemyList.txt (code page 936) into `dir` unless one is there.
bool writeDemoEnemyList(const std::string& dir, bool* written, std::string* error);

}  // namespace orvane::core
