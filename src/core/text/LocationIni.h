#pragma once

#include <optional>
#include <string>

namespace orvane::core {

inline constexpr const char* kLocationIniName = "Location.ini";

// The image path remembered in Location.ini (the first line, UTF-8), or nothing when the file
// cannot be read.
std::optional<std::string> readLocationIni(const std::string& programDir);

// Replaces Location.ini with `imagePath` in GBK and no line end; a path with no GBK form (a
// folder named in Korean, say) is written as UTF-8 after a byte-order mark. Returns false when
// the file could not be written.
bool writeLocationIni(const std::string& programDir, const std::string& imagePath);

}  // namespace orvane::core
