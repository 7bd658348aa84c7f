#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/journal/Edit.h"
#include "core/tables/Table.h"

namespace orvane::core::history {

struct RevertResult {
    bool ok = false;
    std::vector<std::string> changed;  // what was put back, in the words of diff; empty: nothing
    std::string error;                 // why nothing was written (commit failures: in `commit`)
    std::string notice;                // an interrupted operation put back
    std::optional<journal::CommitResult> commit;  // how the write went, when one was made
};

// Puts record `key` of `table` (or its field `field` alone, when not empty) back to what it
// held at `point` (a checkpoint's name or an edit's number), as one new journal entry, which
// undo takes back; nothing else of the image is touched. Refused where the journal cannot tell
// what the record held there (see readTimeline), where the record was not there, and for an
// enemy unit whose place in its block has changed since.
RevertResult revert(const std::string& imagePath, const std::string& programDir,
                    const tables::Table& table, const std::string& key, const std::string& point,
                    const std::string& field = {});

}  // namespace orvane::core::history
