#pragma once

#include <array>

namespace orvane::core {

// The five stats, in the order of the data (the pages show defence before agility).
enum Stat { kHitPointsStat, kStrengthStat, kAgilityStat, kDefenceStat, kMagicStat, kStatCount };
using StatArray = std::array<int, kStatCount>;

}  // namespace orvane::core
