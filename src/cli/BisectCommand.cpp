/*
 * Adds the bisect command and carries out one step of the search for each run of the program. The
 * callback hands the parsed options to runBisect, which refuses combinations that make no sense,
 * makes sure the image opens for writing, and leaves the undoing and redoing to core::history.
 * What comes back as a BisectStep is then told to the user. No progress is held here between runs:
 * each step is given only the image's path, the program directory and the words typed.
 */
#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"
#include "core/history/Bisect.h"
#include "core/image/ProgramDir.h"

namespace orvane::cli {

namespace {

struct BisectOptions {
    std::string image, answer, good, bad;
};

int runBisect(const BisectOptions& o) {
    using namespace orvane::core::history;
    // Exactly one of the two must be given. "bisect IMAGE" leaves both empty and "bisect IMAGE
    // good --good 5" fills both; either way the sides are equal and the usage is refused.
    if (o.answer.empty() == o.good.empty()) {
        tell("orvane-cli: bisect takes --good POINT to start, or good, bad or reset\n");
        return 2;
    }
    if (!o.bad.empty() && o.good.empty()) {
        tell("orvane-cli: --bad goes with --good\n");
        return 2;
    }
    // Only a test that the image opens for writing: the result is dropped at once, and the steps
    // below open it by path themselves.
    if (!openTableImage(o.image, core::OpenMode::ReadWrite)) return 1;
    const std::string home = core::programDirectory();
    // The option's IsMember check admits only good, bad and reset, so an answer that is neither
    // reset nor good is bad.
    const BisectStep step = !o.good.empty()       ? bisectStart(o.image, home, o.good, o.bad)
                            : o.answer == "reset" ? bisectReset(o.image, home)
                                                  : bisectAnswer(o.image, home, o.answer == "good");
    // The notice and the edits moved are told before step.ok is tested, so a step that fails
    // partway still shows what it did to the image.
    if (!step.notice.empty()) tell("orvane-cli: %s\n", step.notice.c_str());
    for (const std::string& op : step.done)
        say("%s: %s\n", step.back ? "undone" : "redone", op.c_str());
    if (!step.ok) return fail(step.error);
    if (o.answer == "reset") {
        say("bisect ended: the image is as it was when the bisect began\n");
        return 0;
    }
    if (step.found) {
        say("the first bad edit is edit %llu \"%s\" (bisect %s reset returns to where the bisect "
            "began)\n",
            static_cast<unsigned long long>(step.firstBad), step.firstBadOperation.c_str(),
            o.image.c_str());
        return 0;
    }
    // The quoted name is built in a temporary string, which lives until say returns. With position
    // 4 and total 8 it reads "4 of the 8 edits".
    say("bisect: %d of the %d edits after the good state are in force%s; try this state in the "
        "game, then answer: orvane-cli bisect %s good (or bad); %d step%s left\n",
        step.position, step.total,
        step.atOperation.empty() ? "" : (", the newest \"" + step.atOperation + "\"").c_str(),
        o.image.c_str(), step.stepsLeft, step.stepsLeft == 1 ? "" : "s");
    return 0;
}

}  // namespace

void addBisect(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "bisect", "find the edit after which the game went wrong, halving the edits each time");
    cmd->footer(
        "bisect IMAGE --good POINT [--bad POINT] takes the image (by undo) to the state halfway\n"
        "between a good state and a bad one (the image now unless --bad); try it in the game and\n"
        "answer bisect IMAGE good or bad, until the first bad edit is named. bisect IMAGE reset\n"
        "returns the image to the state the bisect began from. POINT is a checkpoint's name or an\n"
        "edit's number (as history numbers them).");
    // Shared with the callback, because parsing fills the options and runs the callback after this
    // function has returned.
    auto o = std::make_shared<BisectOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image")->required();
    cmd->add_option("ANSWER", o->answer, "good, bad or reset")
        ->check(CLI::IsMember({"good", "bad", "reset"}));
    cmd->add_option("--good", o->good, "start: the state known good")->option_text("POINT");
    cmd->add_option("--bad", o->bad, "start: the state known bad (the image now unless told)")
        ->option_text("POINT");
    cmd->callback([o, &status] { status = runBisect(*o); });
}

}  // namespace orvane::cli
