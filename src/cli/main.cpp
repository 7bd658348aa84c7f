#include <algorithm>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Io.h"
#include "Version.h"
#include "core/platform/Process.h"

namespace {

// The first word of the line that the parser left over and that is written as an option (before
// any "--", after which every word is a positional), on the program or on the commands it got
// to; empty when there is none.
std::string unknownOption(const CLI::App& app, const std::vector<std::string>& line) {
    const auto optionsEnd = std::find(line.begin(), line.end(), "--");
    for (const CLI::App* at = &app; at;) {
        for (const std::string& word : at->remaining()) {
            if (word.size() > 1 && word.starts_with("-") &&
                std::find(line.begin(), optionsEnd, word) != optionsEnd)
                return word.substr(0, word.find('='));
        }
        const auto parsed = at->get_subcommands();
        at = parsed.empty() ? nullptr : parsed.front();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvane::cli;
    orvane::core::platform::prepareConsole();
    std::vector<std::string> words = orvane::core::platform::commandLine(argc, argv);
    CLI::App app;
    int status = 0;
    describeCommandLine(app, status);
    if (words.size() < 2) {
        tell("%s", app.help().c_str());
        return 2;
    }
    if (words[1] == "__commands") {
        // The commands, or the subcommands of one: for the manual page.
        const CLI::App* at = &app;
        if (words.size() > 2) at = app.get_subcommand(words[2]);
        for (const CLI::App* s : at->get_subcommands([](const CLI::App*) { return true; }))
            say("%s\n", s->get_name().c_str());
        return 0;
    }
    if (words[1] == "__complete") {
        printCompletions(app, {words.begin() + 2, words.end()});
        return 0;
    }
    // A command the program does not have is named as such (the parser would only say that a
    // command is missing).
    const std::string& first = words[1];
    if (!first.starts_with("-") &&
        app.get_subcommands([&first](const CLI::App* c) { return c->get_name() == first; })
            .empty()) {
        tell("orvane-cli: unknown command '%s'\n", first.c_str());
        tell("%s", "Run 'orvane-cli --help' for the commands.\n");
        return 2;
    }
    // The parser takes the words after the program's name, last first.
    words.erase(words.begin());
    const std::vector<std::string> line = words;
    std::reverse(words.begin(), words.end());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        // The help of the command named on the line, or of the whole program.
        say("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        say("%s", app.help("", CLI::AppFormatMode::All).c_str());
        return 0;
    } catch (const CLI::CallForVersion& e) {
        say("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        // An option the command does not have is named as such, before what is then missing
        // ("A subcommand is required" for `orvane-cli --frob`).
        if (const std::string unknown = unknownOption(app, line); !unknown.empty())
            tell("orvane-cli: unknown option '%s'\n", unknown.c_str());
        else
            tell("orvane-cli: %s\n", e.what());
        // The usage line of the command named, so that the mistake can be seen at once.
        const std::string help = app.help();
        if (const auto at = help.find("Usage:"); at != std::string::npos)
            tell("%s\n", help.substr(at, help.find('\n', at) - at).c_str());
        tell("%s", "Run 'orvane-cli --help' or 'orvane-cli help COMMAND' for more information.\n");
        return 2;
    }
    return status;
}
