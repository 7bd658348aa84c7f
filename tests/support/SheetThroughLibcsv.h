#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/tables/Sheet.h"

namespace orvane::test {

// The same as readSheet with every line of a TSV or CSV file read by libcsv, none split without
// it: what the lines split without it are checked against.
std::optional<core::tables::Sheet> readSheetThroughLibcsv(std::string_view bytes,
                                                          std::string& error);

}  // namespace orvane::test
