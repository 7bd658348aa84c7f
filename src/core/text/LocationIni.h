#pragma once

#include <optional>
#include <string>

namespace orvane::core {

inline constexpr const char* kLocationIniName = "Location.ini";

// The image path remembered in Location.ini (the first line, UTF-8), or nothing when the file
// cannot be read.
std::optional<std::string> readLocationIni(const std::string& programDir);

// Replaces Location.ini with `imagePath` in GBK and no line end. Returns false when it could not
// be written (including a path that has no GBK form, which leaves the old file as it was).
bool writeLocationIni(const std::string& programDir, const std::string& imagePath);

}  // namespace orvane::core
