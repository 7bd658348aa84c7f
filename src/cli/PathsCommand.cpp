/*
 * Adds the `paths` subcommand, which prints where the program keeps its files and why the home
 * directory was chosen. The parser runs the callback, which calls runPaths and stores its result
 * in the caller's status. Paths are built by joining fixed names to the home directory, without
 * testing whether the files exist.
 */
#include "Commands.h"
#include "Io.h"
#include "core/image/ProgramDir.h"

namespace orvane::cli {

namespace {

const char* whyChosen(core::HomeKind kind) {
    switch (kind) {
        case core::HomeKind::Option:
            return "given with --home";
        case core::HomeKind::Environment:
            return "ORVANE_HOME";
        case core::HomeKind::UserData:
            return "the user's data directory: the program is installed";
        case core::HomeKind::Program:
            return "the program's own directory";
    }
    // Reached only by a kind outside the cases above, so the %s in runPaths still gets a valid
    // string.
    return "";
}

int runPaths() {
    const core::Home home = core::programHome();
    const std::string shared = core::sharedDataDirectory();
    say("home: %s (%s)\n", home.dir.c_str(), whyChosen(home.kind));
    say("location: %s/Location.ini\n", home.dir.c_str());
    say("name lists: %s/CharList.txt, %s/EnemyList.txt\n", home.dir.c_str(), home.dir.c_str());
    say("journals: %s/Journal\n", home.dir.c_str());
    say("art: %s/art, %s/maps\n", home.dir.c_str(), home.dir.c_str());
    // The shared directory is looked up apart from the home, and an empty result means there is
    // none to show.
    say("demo lists: %s\n", shared.empty() ? "(not installed)" : shared.c_str());
    return 0;
}

}  // namespace

void addPaths(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("paths", "the directories the program keeps its files in");
    cmd->footer(
        "The program directory holds Location.ini, the name lists, the undo journals, the default\n"
        "patch and the user's art: --home or ORVANE_HOME when set, else the user's data directory\n"
        "($XDG_DATA_HOME/orvane or ~/.local/share/orvane; %APPDATA%\\Orvane on Windows) for an\n"
        "installed program or one whose directory cannot be written, else the program's "
        "directory.");
    cmd->callback([&status] { status = runPaths(); });
}

}  // namespace orvane::cli
