#pragma once

#include <vector>

#include "TableImage.h"
#include "core/check/Check.h"
#include "core/tables/TableOps.h"

namespace orvane::cli {

// What a change does to the findings of check, said on standard output ("introduces 2 errors:",
// each finding, then what it clears). False, with the reason said, when it cannot be told, or
// when `noNewErrors` refuses a change that introduces an error.
bool impactAllows(const std::optional<core::check::Impact>& impact, bool noNewErrors);
bool impactAllows(OpenImage& image, const std::vector<core::check::Write>& writes, bool noNewErrors,
                  const std::vector<core::check::Known>& known = {});

}  // namespace orvane::cli
