#include <cstdio>

#include "Commands.h"
#include "Version.h"

namespace orvane::cli {

namespace {

// "help COMMAND [SUBCOMMAND]": the help of that command, as COMMAND --help gives it.
void addHelp(CLI::App& app, int& status) {
    auto* help = app.add_subcommand("help", "the help of a command: help dump, help patch export");
    auto words = std::make_shared<std::vector<std::string>>();
    help->add_option("COMMAND", *words, "a command, and a subcommand of it");
    help->callback([&app, words, &status] {
        const CLI::App* about = &app;
        for (const std::string& w : *words) {
            const auto found = about->get_subcommands([&w](const CLI::App* s) { return s->get_name() == w; });
            if (found.empty()) {
                std::fprintf(stderr, "orvane-cli: no command '%s'\n", w.c_str());
                status = 2;
                return;
            }
            about = found.front();
        }
        std::fputs(about->help().c_str(), stdout);
        status = 0;
    });
}

}  // namespace

void describeCommandLine(CLI::App& app, int& status) {
    app.name("orvane-cli");
    app.description(
        "orvane-cli: the tables of a PS2 disc image as data: dump, apply, diff, restore, patches, undo.\n"
        "Tables: classes, items, allies, growth, personal-weapons, enemies. The default patch and the\n"
        "undo journals (Journal/) live in the program directory: $ORVANE_HOME or the directory of\n"
        "this program. Exit status: 0 done, 1 refused or failed, 2 wrong usage. A FILE given as -\n"
        "is standard input or output.");
    app.set_version_flag("--version", versionText());
    app.require_subcommand(1);
    app.fallthrough(false);
    addInfo(app, status);
    addDemo(app, status);
    addLzw(app, status);
    addPatch(app, status);
    addDump(app, status);
    addApply(app, status);
    addDiff(app, status);
    addRestore(app, status);
    addHistory(app, status);
    addUndoRedo(app, status);
    addHelp(app, status);
}

}  // namespace orvane::cli
