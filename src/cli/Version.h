#pragma once

#include <string>

#include "generated/BuildCommit.h"

namespace orvane::cli {

// "orvane-cli 2.0" and, when built from a git checkout, the commit: "orvane-cli 2.0 (1a2b3c4)".
inline std::string versionText() {
    std::string text = "orvane-cli " ORVANE_VERSION;
    if (*ORVANE_COMMIT) text += std::string(" (") + ORVANE_COMMIT + ")";
    return text;
}

}  // namespace orvane::cli
