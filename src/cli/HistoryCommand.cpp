#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include "Commands.h"
#include "TableImage.h"
#include "image/ProgramDir.h"
#include "journal/Journal.h"
#include "journal/Undo.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace orvane::cli {

namespace {

constexpr const char* kHistoryUsage =
    "usage: orvane-cli history IMAGE [--clear [--yes]]\n"
    "Lists the journaled edits of IMAGE, newest first, marking those undone, and the journal's\n"
    "size. --clear empties the journal after a question (or at once with --yes).\n";
constexpr const char* kUndoUsage =
    "usage: orvane-cli undo IMAGE [N] [--force]\n"
    "Undoes the newest N edits (1 by default) not yet undone. A region that no longer holds\n"
    "what the edit wrote is named and nothing is changed, unless --force.\n";
constexpr const char* kRedoUsage =
    "usage: orvane-cli redo IMAGE [N] [--force]\n"
    "Makes undone edits again, oldest undone first, with the same check.\n";

std::string when(std::int64_t time) {
    char text[32];
    const std::tm local = core::platform::localTime(static_cast<std::time_t>(time));
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

int runHistory(const Args& args) {
    using namespace orvane::core::journal;
    if (wantsHelp(args)) return std::fputs(kHistoryUsage, stdout), 0;
    std::vector<std::string> words;
    bool clearIt = false, yes = false;
    for (const std::string& a : args) {
        if (a == "--clear")
            clearIt = true;
        else if (a == "--yes")
            yes = true;
        else
            words.push_back(a);
    }
    if (words.size() != 1) return std::fputs(kHistoryUsage, stderr), 2;
    const std::string home = core::programDirectory();
    const std::string path = journalPath(home, words[0]);
    if (clearIt) {
        if (!yes) {
            if (!core::platform::isTerminal(stdin)) {
                std::fputs(
                    "orvane-cli: clearing the journal needs --yes when not asked on a terminal\n",
                    stderr);
                return 2;
            }
            std::fprintf(stderr,
                         "Clear the journal of %s? Its edits can no longer be undone. [y/N] ",
                         words[0].c_str());
            std::string answer;
            std::getline(std::cin, answer);
            if (answer != "y" && answer != "Y" && answer != "yes") return 1;
        }
        if (!clear(home, words[0])) {
            std::fprintf(stderr, "orvane-cli: %s cannot be removed\n", path.c_str());
            return 1;
        }
        std::printf("journal cleared\n");
        return 0;
    }
    const std::vector<Entry> entries = readAll(home, words[0], false);
    const std::vector<EditState> states = editStates(entries);
    const auto size = static_cast<long long>(core::platform::inspect(path).size);
    std::printf("journal: %s (%lld bytes, %zu edits)\n", path.c_str(), size, states.size());
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        const std::size_t bytes = it->edit->bytesWritten;
        std::printf("%4llu  %s  %s  (%zu bytes)%s\n", static_cast<unsigned long long>(it->edit->id),
                    when(it->edit->time).c_str(), it->edit->operation.c_str(), bytes,
                    it->undone ? "  [undone]" : "");
    }
    return 0;
}

namespace {

int undoOrRedo(const Args& args, bool redoing) {
    const char* usage = redoing ? kRedoUsage : kUndoUsage;
    if (wantsHelp(args)) return std::fputs(usage, stdout), 0;
    std::vector<std::string> words;
    bool force = false;
    for (const std::string& a : args) {
        if (a == "--force")
            force = true;
        else
            words.push_back(a);
    }
    if (words.empty() || words.size() > 2) return std::fputs(usage, stderr), 2;
    int count = 1;
    if (words.size() == 2) {
        char* end = nullptr;
        const long n = std::strtol(words[1].c_str(), &end, 10);
        if (*end || n < 1 || n > 1'000'000) return std::fputs(usage, stderr), 2;
        count = static_cast<int>(n);
    }
    const std::string home = core::programDirectory();
    const core::journal::UndoResult r = redoing ? core::journal::redo(words[0], home, count, force)
                                                : core::journal::undo(words[0], home, count, force);
    for (const std::string& op : r.done)
        std::printf("%s: %s\n", redoing ? "redone" : "undone", op.c_str());
    if (!r.ok) {
        std::fprintf(stderr, "orvane-cli: %s\n", r.error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int runUndo(const Args& args) { return undoOrRedo(args, false); }
int runRedo(const Args& args) { return undoOrRedo(args, true); }

}  // namespace orvane::cli
