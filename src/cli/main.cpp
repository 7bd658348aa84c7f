#include <algorithm>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Version.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
    using namespace orvane::cli;
    orvane::core::platform::prepareConsole();
    std::vector<std::string> words = orvane::core::platform::commandLine(argc, argv);
    CLI::App app;
    int status = 0;
    describeCommandLine(app, status);
    if (words.size() < 2) {
        std::fputs(app.help().c_str(), stderr);
        return 2;
    }
    if (words[1] == "__commands") {
        // The commands, or the subcommands of one: for the manual page.
        const CLI::App* at = &app;
        if (words.size() > 2) at = app.get_subcommand(words[2]);
        for (const CLI::App* s : at->get_subcommands([](const CLI::App*) { return true; })) std::printf("%s\n", s->get_name().c_str());
        return 0;
    }
    if (words[1] == "__complete") {
        printCompletions(app, {words.begin() + 2, words.end()});
        return 0;
    }
    // A command the program does not have is named as such (the parser would only say that a
    // command is missing).
    const std::string& first = words[1];
    if (!first.starts_with("-") && app.get_subcommands([&first](const CLI::App* c) { return c->get_name() == first; }).empty()) {
        std::fprintf(stderr, "orvane-cli: unknown command '%s'\n", first.c_str());
        std::fputs("Run 'orvane-cli --help' for the commands.\n", stderr);
        return 2;
    }
    // The parser takes the words after the program's name, last first.
    words.erase(words.begin());
    std::reverse(words.begin(), words.end());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e) == 0 ? 0 : 2;
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e) == 0 ? 0 : 2;
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e) == 0 ? 0 : 2;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "orvane-cli: %s\n", e.what());
        std::fputs("Run 'orvane-cli --help' or 'orvane-cli help COMMAND' for more information.\n", stderr);
        return 2;
    }
    return status;
}
