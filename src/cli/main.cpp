#include <cstdio>
#include <string>

#include "Commands.h"
#include "platform/Process.h"

namespace {

constexpr const char* kUsage =
    "usage: orvane-cli COMMAND ...\n"
    "  info IMAGE                   size check and image base offset of a disc image\n"
    "  demo PATH                    make the demo image (sparse file) at PATH\n"
    "  lzw compress IN OUT          compress IN into the patch stream OUT\n"
    "  lzw decompress IN OUT        expand the patch stream IN into OUT\n"
    "  patch export IMAGE [PATCH]   export the edited regions of IMAGE (default OrvanePatch.dat)\n"
    "  patch import IMAGE PATCH     write a patch into IMAGE\n"
    "  dump TABLE IMAGE [-o FILE] [--format json|tsv]   every record of a table\n"
    "  apply IMAGE FILE [--dry-run] write a (changed) dump back, checked first\n"
    "  diff IMAGE [TABLE...] [--exit-code]   what differs from the image's reference copies\n"
    "  restore TABLE IMAGE (NUMBER|--all)    copy the reference copy back\n"
    "  history IMAGE [--clear [--yes]]       the journaled edits of IMAGE, newest first\n"
    "  undo IMAGE [N] [--force]     undo the newest N edits; redo IMAGE [N] makes them again\n"
    "Tables: classes, items, allies, growth, personal-weapons, enemies. COMMAND --help says more.\n"
    "The default patch and the undo journals (Journal/) live in the program directory:\n"
    "$ORVANE_HOME or the directory of this program.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace orvane::cli;
    orvane::core::platform::prepareConsole();
    const std::vector<std::string> words = orvane::core::platform::commandLine(argc, argv);
    if (words.size() < 2 || words[1] == "--help" || words[1] == "-h") {
        std::fputs(kUsage, words.size() < 2 ? stderr : stdout);
        return words.size() < 2 ? 2 : 0;
    }
    const std::string& command = words[1];
    const Args args(words.begin() + 2, words.end());
    if (command == "info") return runInfo(args);
    if (command == "demo") return runDemo(args);
    if (command == "lzw") return runLzw(args);
    if (command == "patch") return runPatch(args);
    if (command == "dump") return runDump(args);
    if (command == "apply") return runApply(args);
    if (command == "diff") return runDiff(args);
    if (command == "restore") return runRestore(args);
    if (command == "history") return runHistory(args);
    if (command == "undo") return runUndo(args);
    if (command == "redo") return runRedo(args);
    std::fprintf(stderr, "orvane-cli: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 2;
}
