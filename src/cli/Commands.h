#pragma once

#include <CLI/CLI.hpp>

namespace orvane::cli {

// Each command adds its subcommand (its options, positionals and help) to the one description
// of the command line, and a callback that runs it and leaves the exit status in `status`:
// 0 done, 1 refused or failed (the reason on stderr as one line), 2 wrong usage.
void addInfo(CLI::App& app, int& status);
void addPaths(CLI::App& app, int& status);
void addDemo(CLI::App& app, int& status);
void addLzw(CLI::App& app, int& status);
void addPatch(CLI::App& app, int& status);
void addDump(CLI::App& app, int& status);
void addApply(CLI::App& app, int& status);
void addDiff(CLI::App& app, int& status);
void addRestore(CLI::App& app, int& status);
void addHistory(CLI::App& app, int& status);
void addUndoRedo(CLI::App& app, int& status);
void addCheckpoint(CLI::App& app, int& status);
void addRevert(CLI::App& app, int& status);
void addBisect(CLI::App& app, int& status);
void addProjection(CLI::App& app, int& status);
void addFind(CLI::App& app, int& status);
void addWhereUsed(CLI::App& app, int& status);
void addFields(CLI::App& app, int& status);
void addCheck(CLI::App& app, int& status);

// The whole command line: every command, for --help, the manual page and shell completion.
void describeCommandLine(CLI::App& app, int& status);

// What may follow `words` (the words typed after the program's name, the last one being
// completed): commands, options, table names and the values an option or a positional is
// checked against that begin with the last word, one a line, on standard output, and the line
// kFilesMark where a file name may stand, which the shell then offers. The shell completion
// script asks this.
inline constexpr const char* kFilesMark = "__files";
void printCompletions(CLI::App& app, const std::vector<std::string>& words);

}  // namespace orvane::cli
