#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/tables/Compare.h"

namespace orvane::core::tables {

// A changelog a person reads on a release page, in Markdown (CommonMark): what the second side
// changes against the first, grouped by table (in the order the parts come), a heading per
// record with its name (the enemy units under a heading for each chapter, with its name), a line
// per field with its name and its values as a dump writes them (list fields by their entry's
// text), and at the top what the changes add up to, records and fields per table. `names` name
// the two sides; the title, author and note of `provenance` head the text where given, and its
// base where known. Texts of the game's and of the maker's are escaped, so that none is read as
// Markdown.
std::string writeChangelog(const std::vector<ChangesetPart>& parts,
                           const std::pair<std::string, std::string>& names,
                           const Provenance& provenance);

}  // namespace orvane::core::tables
