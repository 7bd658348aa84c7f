#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "Version.h"
#include "core/tables/Table.h"

namespace orvane::cli {

namespace {

// "help COMMAND [SUBCOMMAND]": the help of that command, as COMMAND --help gives it.
void addHelp(CLI::App& app, int& status) {
    auto* help = app.add_subcommand("help", "the help of a command: help dump, help patch export");
    auto words = std::make_shared<std::vector<std::string>>();
    help->add_option("COMMAND", *words, "a command, and a subcommand of it");
    help->callback([&app, words, &status] {
        const CLI::App* about = &app;
        // The usage line names the command as it is typed: "orvane-cli patch export".
        std::string path;
        for (const std::string& w : *words) {
            path += (path.empty() ? "" : " ") + about->get_name();
            const auto found =
                about->get_subcommands([&w](const CLI::App* s) { return s->get_name() == w; });
            if (found.empty()) {
                tell("orvane-cli: no command '%s'\n", w.c_str());
                status = 2;
                return;
            }
            about = found.front();
        }
        // The program's own help without a command: asked of the formatter, as the program's
        // help() would hand over to the command being run, which is "help" itself.
        say("%s", about == &app ? app.get_formatter()
                                      ->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal)
                                      .c_str()
                                : about->help(path).c_str());
        status = 0;
    });
}

}  // namespace

void printCompletions(CLI::App& app, const std::vector<std::string>& words) {
    // Follow the commands named so far; count the positionals given to the last one.
    const CLI::App* at = &app;
    std::size_t positionals = 0;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.starts_with("-")) continue;
        const auto subs =
            at->get_subcommands([&w](const CLI::App* s) { return s->get_name() == w; });
        if (!subs.empty() && positionals == 0) {
            at = subs.front();
            continue;
        }
        ++positionals;
    }
    const std::string prefix = words.empty() ? std::string() : words.back();
    std::vector<std::string> candidates;
    if (prefix.starts_with("-")) {
        for (const CLI::Option* o : at->get_options()) {
            for (const std::string& name : o->get_lnames()) candidates.push_back("--" + name);
        }
    } else {
        if (positionals == 0) {
            for (const CLI::App* s : at->get_subcommands([](const CLI::App*) { return true; }))
                candidates.push_back(s->get_name());
        }
        // The positional this word fills: a TABLE takes a table's name (files are the shell's).
        std::size_t index = 0;
        for (const CLI::Option* o :
             at->get_options([](const CLI::Option* o) { return o->get_positional(); })) {
            const int many = o->get_items_expected_max();
            const bool here = positionals >= index && (many > 1 || positionals == index);
            if (here && o->get_name(true) == "TABLE") {
                for (const core::tables::Table* t : core::tables::allTables())
                    candidates.push_back(t->name);
            }
            index += static_cast<std::size_t>(std::max(many, 1));
        }
    }
    for (const std::string& c : candidates) {
        if (c.starts_with(prefix)) say("%s\n", c.c_str());
    }
}

void describeCommandLine(CLI::App& app, int& status) {
    app.name("orvane-cli");
    app.description(
        "orvane-cli: the tables of a PS2 disc image as data: dump, apply, diff, restore, patches, "
        "undo.\n"
        "Tables: classes, items, allies, growth, personal-weapons, enemies. The default patch and "
        "the\n"
        "undo journals (Journal/) live in the program directory: $ORVANE_HOME, else the directory "
        "of\n"
        "this program, or the user's data directory when it is installed ('paths' says). Exit "
        "status:\n"
        "0 done, 1 refused or failed, 2 wrong usage. A FILE given as - is standard input or "
        "output.");
    app.set_version_flag("--version", versionText());
    app.require_subcommand(1);
    // Options are written with - and -- on every system: a path such as /tmp/x.iso stays a path.
    app.allow_windows_style_options(false);
    app.fallthrough(false);
    addInfo(app, status);
    addPaths(app, status);
    addDemo(app, status);
    addLzw(app, status);
    addPatch(app, status);
    addDump(app, status);
    addApply(app, status);
    addDiff(app, status);
    addRestore(app, status);
    addHistory(app, status);
    addUndoRedo(app, status);
    addCheckpoint(app, status);
    addRevert(app, status);
    addBisect(app, status);
    addProjection(app, status);
    addFind(app, status);
    addWhereUsed(app, status);
    addCheck(app, status);
    addHelp(app, status);
}

}  // namespace orvane::cli
