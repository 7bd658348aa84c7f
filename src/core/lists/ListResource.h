#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvane::core {

// The compiled-in list resource: sections "[Name]" of lines "index<TAB>text". Each section
// becomes a vector indexed by those numbers (gaps stay empty texts).
const std::map<std::string, std::vector<std::string>>& listResource();

}  // namespace orvane::core
