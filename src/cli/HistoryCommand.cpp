#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"
#include "core/files/OutputFile.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Journal.h"
#include "core/journal/Recovery.h"
#include "core/journal/Undo.h"
#include "core/platform/Files.h"
#include "core/platform/Process.h"

namespace orvane::cli {

namespace {

std::string when(std::int64_t time) {
    char text[32];
    const std::tm local = core::platform::localTime(static_cast<std::time_t>(time));
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The edits `history` lists unless asked for all: read from the end of the journal, they cost
// the same however long it has grown.
constexpr int kNewestShown = 50;

int runHistory(const std::string& image, bool clearIt, bool yes, bool all) {
    using namespace orvane::core::journal;
    // A missing image has no history to show: said as every command says it.
    const core::platform::PathInfo info = core::platform::inspect(image);
    if (info.failure == core::platform::Failure::Missing)
        return fail(core::fileProblem(image, info.failure));
    if (info.directory) return fail(image + ": is a directory");
    const std::string home = core::programDirectory();
    const std::string path = journalPath(home, image);
    if (clearIt) {
        if (!yes) {
            if (!core::platform::isTerminal(stdin)) {
                tell("orvane-cli: clearing the journal needs --yes when not asked on a terminal\n");
                return 2;
            }
            tell("Clear the journal of %s? Its edits can no longer be undone. [y/N] ",
                 image.c_str());
            std::string answer;
            std::getline(std::cin, answer);
            if (answer != "y" && answer != "Y" && answer != "yes") return 1;
        }
        const UndoResult cleared = clearJournal(image, home);
        if (!cleared.notice.empty()) tell("orvane-cli: %s\n", cleared.notice.c_str());
        if (!cleared.ok) {
            tell("orvane-cli: %s\n", cleared.error.c_str());
            return 1;
        }
        say("journal cleared\n");
        return 0;
    }
    // What the history shows must be what the image holds: an interrupted operation is put
    // back first.
    const Recovery earlier = recover(image, home);
    if (earlier.any()) tell("orvane-cli: %s\n", earlier.describe().c_str());
    const History history = all ? readHistory(home, image, false)
                                : readNewest(home, image, {Reach::For::Edits, kNewestShown});
    const std::vector<EditState> states = editStates(history.entries);
    const auto size = static_cast<long long>(core::platform::inspect(path).size);
    if (history.complete)
        say("journal: %s (%lld bytes, %s)\n", path.c_str(), size,
            counted(states.size(), "edit", "edits").c_str());
    else
        say("journal: %s (%lld bytes; the newest %s, --all lists every one)\n", path.c_str(), size,
            counted(states.size(), "edit", "edits").c_str());
    if (!history.problem.empty()) {
        say("the journal cannot be read: %s; the next edit keeps it under another name and starts "
            "a new one\n",
            history.problem.c_str());
        return 1;
    }
    for (const Damage& d : history.damaged) {
        // Named by the edits on either side, the ones the user knows.
        std::string where;
        for (const Entry& e : history.entries) {
            if (e.offset < d.from) where = " after \"" + e.operation + "\"";
        }
        for (const Entry& e : history.entries) {
            if (e.offset >= d.to) {
                where += std::string(where.empty() ? "" : ",") + " before \"" + e.operation + "\"";
                break;
            }
        }
        // Damage at the end is where the next edit would go: that edit starts a new journal.
        // Damage further in is a fence the later edits stand behind.
        const bool atTheEnd = d.to >= static_cast<std::uint64_t>(size);
        say("damaged: bytes %llu-%llu of the journal cannot be read%s; the entries there are lost, "
            "and %s\n",
            static_cast<unsigned long long>(d.from), static_cast<unsigned long long>(d.to),
            where.c_str(),
            atTheEnd ? "the next edit keeps this journal under another name and starts a new one"
                     : "undo and redo do not reach past them without --force");
    }
    // Numbered from the newest, 1, 2, …, one number an edit: what `undo N` counts when none is
    // undone. (The journal's own ids count undos, redos and marks as well, and leave gaps.)
    std::size_t number = 0;
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        const std::size_t bytes = it->edit->bytesWritten;
        const char* tag =
            it->edit->state == State::RolledBack ? "  [rolled back]"
            : it->edit->state == State::LeftAsIs ? "  [interrupted, left as it was]"
            : it->edit->state == State::Begun
                ? (earlier.busy ? "  [in progress, or interrupted]" : "  [interrupted]")
            : it->undone ? "  [undone]"
                         : "";
        say("%4zu  %s  %s  (%s)%s\n", ++number, when(it->edit->time).c_str(),
            it->edit->operation.c_str(), counted(bytes, "byte", "bytes").c_str(), tag);
    }
    return history.damaged.empty() ? 0 : 1;
}

int undoOrRedo(const std::string& image, int count, bool force, bool redoing) {
    if (!openTableImage(image, core::OpenMode::ReadWrite)) return 1;
    const std::string home = core::programDirectory();
    const core::journal::UndoResult r = redoing ? core::journal::redo(image, home, count, force)
                                                : core::journal::undo(image, home, count, force);
    if (!r.notice.empty()) tell("orvane-cli: %s\n", r.notice.c_str());
    for (const std::string& op : r.done) say("%s: %s\n", redoing ? "redone" : "undone", op.c_str());
    if (!r.ok) {
        tell("orvane-cli: %s\n", r.error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

void addHistory(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "history",
        "the journaled edits of IMAGE, newest first, marking those undone, and the journal's size");
    auto image = std::make_shared<std::string>();
    auto clearIt = std::make_shared<bool>(false);
    auto yes = std::make_shared<bool>(false);
    auto all = std::make_shared<bool>(false);
    cmd->add_option("IMAGE", *image, "the disc image")->required();
    cmd->add_flag("--all", *all,
                  "list every edit and check the whole journal (otherwise the newest " +
                      std::to_string(kNewestShown) + ")");
    auto* clearFlag = cmd->add_flag(
        "--clear", *clearIt,
        "empty the journal, after a question (refused while another process has the image)");
    cmd->add_flag("--yes", *yes, "clear without the question")->needs(clearFlag);
    cmd->callback([=, &status] { status = runHistory(*image, *clearIt, *yes, *all); });
}

void addUndoRedo(CLI::App& app, int& status) {
    for (const bool redoing : {false, true}) {
        auto* cmd = app.add_subcommand(redoing ? "redo" : "undo",
                                       redoing ? "make undone edits again, oldest undone first"
                                               : "undo the newest edits not yet undone");
        cmd->footer(
            "N edits, 1 by default. A region that no longer holds what the edit wrote is named "
            "and\n"
            "nothing is changed, unless --force.");
        auto image = std::make_shared<std::string>();
        auto count = std::make_shared<int>(1);
        auto force = std::make_shared<bool>(false);
        cmd->add_option("IMAGE", *image, "the disc image")->required();
        cmd->add_option("N", *count, "how many edits")->check(CLI::Range(1, 1'000'000));
        cmd->add_flag("--force", *force, "write the bytes even where the image changed since");
        cmd->callback([=, &status] { status = undoOrRedo(*image, *count, *force, redoing); });
    }
}

}  // namespace orvane::cli
