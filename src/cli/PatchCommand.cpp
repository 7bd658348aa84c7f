#include <cstdio>

#include "Commands.h"
#include "image/ProgramDir.h"
#include "patch/Patch.h"
#include "platform/Process.h"

namespace orvane::cli {

int runPatch(const Args& args) {
    using namespace orvane::core::patch;
    const bool exporting = args.size() >= 2 && args[0] == "export" && args.size() <= 3;
    const bool importing = args.size() == 3 && args[0] == "import";
    if (!exporting && !importing) {
        std::fputs(
            "usage: orvane-cli patch export IMAGE [PATCH]\n"
            "       orvane-cli patch import IMAGE PATCH\n",
            stderr);
        return 2;
    }
    PatchOptions options;
    if (args.size() == 3) options.patchPath = args[2];
    const bool terminal = core::platform::isTerminal(stderr);
    const char* verb = exporting ? "exporting" : "importing";
    if (terminal) {
        options.progress = [verb](int percent) {
            std::fprintf(stderr, "\r%s %d%%", verb, percent);
            std::fflush(stderr);
        };
    }
    // Without a PATCH, the export goes to OrvanePatch.dat in the program directory, as the
    // editor's does.
    const std::string home = core::programDirectory();
    const PatchResult result =
        exporting ? exportPatch(args[1], home, options) : importPatch(args[1], home, options);
    if (terminal) std::fputs("\r\033[K", stderr);
    if (result.ok) {
        if (importing && !result.checksummed) {
            std::fputs(
                "orvane-cli: note: the patch carried no checksum; it was checked by its length "
                "and end code only\n",
                stderr);
        }
        return 0;
    }
    for (const std::string& m : result.messages) {
        std::fprintf(stderr, "orvane-cli: %s\n",
                     m.empty() ? "a line of the address list has the wrong length" : m.c_str());
    }
    return 1;
}

}  // namespace orvane::cli
