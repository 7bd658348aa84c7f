#pragma once

#include <string>
#include <vector>

namespace orvane::cli {

using Args = std::vector<std::string>;

// Each command gets the words after its name and returns the process exit status. Results go
// to stdout, errors to stderr as one line.
int runInfo(const Args& args);
int runDemo(const Args& args);
int runLzw(const Args& args);
int runPatch(const Args& args);
int runDump(const Args& args);
int runApply(const Args& args);
int runDiff(const Args& args);
int runRestore(const Args& args);
int runHistory(const Args& args);
int runUndo(const Args& args);
int runRedo(const Args& args);

}  // namespace orvane::cli
