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

namespace {

// What a value of `o` may be, by the name its help gives it and the list it is checked against:
// words to offer, and whether the shell offers file names too.
struct Values {
    std::vector<std::string> words;
    bool files = false;
};

Values valuesOf(const CLI::Option* o) {
    Values v;
    const std::string name = o->get_positional() ? o->get_name(true) : o->get_option_text();
    if (name == "TABLE" || name == "OTHER_OR_TABLE") {
        for (const core::tables::Table* t : core::tables::allTables()) v.words.push_back(t->name);
    }
    for (const char* file :
         {"FILE", "IMAGE", "PATCH", "PATH", "IN", "OUT", "DIR", "OTHER_OR_TABLE"})
        v.files = v.files || name == file;
    // A list the value is checked against: its type reads "TEXT:{tsv,csv,json}".
    const std::string type = o->get_type_name();
    if (const auto open = type.find('{'); open != std::string::npos && type.back() == '}') {
        std::string word;
        for (const char c : type.substr(open + 1, type.size() - open - 2) + ",") {
            if (c != ',') {
                word += c;
            } else if (!word.empty()) {
                v.words.push_back(word);
                word.clear();
            }
        }
    }
    return v;
}

// The option `word` names on `at` when it takes a value ("--format", "-o"); null otherwise.
const CLI::Option* optionTakingValue(const CLI::App* at, const std::string& word) {
    if (word.find('=') != std::string::npos) return nullptr;  // "--format=csv" holds its value
    const CLI::Option* o = at->get_option_no_throw(word);
    return o && !o->get_positional() && o->get_type_size_max() > 0 ? o : nullptr;
}

const CLI::App* subcommandNamed(const CLI::App* at, const std::string& name) {
    const auto found =
        at->get_subcommands([&name](const CLI::App* s) { return s->get_name() == name; });
    return found.empty() ? nullptr : found.front();
}

}  // namespace

void printCompletions(CLI::App& app, const std::vector<std::string>& words) {
    // Follow the commands named so far; gather the positionals given to the last one. An
    // option's value is no positional, and after "--" every word is one.
    const CLI::App* at = &app;
    std::vector<std::string> given;
    bool optionsEnded = false;
    const std::size_t last = words.empty() ? 0 : words.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const std::string& w = words[i];
        if (!optionsEnded && w == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && w.size() > 1 && w.starts_with("-")) {
            if (optionTakingValue(at, w) && i + 1 < last) ++i;
        } else if (const CLI::App* sub = given.empty() ? subcommandNamed(at, w) : nullptr) {
            at = sub;
        } else {
            given.push_back(w);
        }
    }
    const std::string prefix = words.empty() ? std::string() : words.back();
    Values offered;
    const CLI::Option* valueOf =
        last > 0 && !optionsEnded ? optionTakingValue(at, words[last - 1]) : nullptr;
    if (valueOf && (last < 2 || words[last - 2] != "--")) {
        offered = valuesOf(valueOf);
    } else if (!optionsEnded && prefix.starts_with("-")) {
        for (const CLI::Option* o : at->get_options()) {
            for (const std::string& name : o->get_lnames()) offered.words.push_back("--" + name);
        }
    } else if (at->get_name() == "help") {
        // help COMMAND [SUBCOMMAND]: the commands under the ones named so far.
        const CLI::App* about = &app;
        for (const std::string& w : given) about = about ? subcommandNamed(about, w) : nullptr;
        if (about) {
            for (const CLI::App* s : about->get_subcommands([](const CLI::App*) { return true; }))
                offered.words.push_back(s->get_name());
        }
    } else {
        if (given.empty()) {
            for (const CLI::App* s : at->get_subcommands([](const CLI::App*) { return true; }))
                offered.words.push_back(s->get_name());
        }
        // The positional this word fills.
        std::size_t index = 0;
        for (const CLI::Option* o :
             at->get_options([](const CLI::Option* o) { return o->get_positional(); })) {
            const int many = o->get_items_expected_max();
            if (given.size() >= index && (many > 1 || given.size() == index)) {
                const Values v = valuesOf(o);
                offered.words.insert(offered.words.end(), v.words.begin(), v.words.end());
                offered.files = offered.files || v.files;
                break;
            }
            index += static_cast<std::size_t>(std::max(many, 1));
        }
    }
    for (const std::string& c : offered.words) {
        if (c.starts_with(prefix)) say("%s\n", c.c_str());
    }
    // The shell adds the file names: it knows the files, the program need not list them.
    if (offered.files) say("%s\n", kFilesMark);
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
    addFields(app, status);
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
