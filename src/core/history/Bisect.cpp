/*
 * Finds the first bad edit in an image's journal by halving the run of edits between a good and a
 * bad state. bisectStart() sets the bounds, each bisectAnswer() moves one of them to where the
 * image stands, and next() names the edit or moves the image to the middle. A state is a count: at
 * state 3 the first three edits are in force. The bounds live in a file between commands, while
 * the image's own position is worked out from the journal each time.
 */
#include "core/history/Bisect.h"

#include <algorithm>
#include <sstream>

#include "core/files/OutputFile.h"
#include "core/history/Points.h"
#include "core/journal/Journal.h"
#include "core/journal/Undo.h"
#include "core/platform/Files.h"

namespace orvane::core::history {

namespace {

constexpr const char* kMagic = "orvane-bisect 1";
constexpr std::size_t kLargestState = 1u << 20;

// Once set up, 0 <= lo < hi <= edits.size() and start == edits.size(); load() refuses anything
// else. The edit sought is in edits[lo..hi), so with hi == lo + 1 it is edits[hi - 1].
struct State {
    std::vector<std::uint64_t>
        edits;           // in force at the start and not at the good state, oldest first
    int lo = 0, hi = 0;  // state lo (edits[0..lo) in force) is good, state hi bad
    int start = 0;       // the state the bisect started from
};

// load() takes the three numbers by position, so their order has to stay the same in both places.
std::string encode(const State& s) {
    std::string out = std::string(kMagic) + "\nedits";
    for (const std::uint64_t id : s.edits) out += " " + std::to_string(id);
    out += "\nlo " + std::to_string(s.lo) + "\nhi " + std::to_string(s.hi) + "\nstart " +
           std::to_string(s.start) + "\n";
    return out;
}

std::optional<State> load(const std::string& path, std::string& error) {
    platform::OpenOptions options;
    options.regularOnly = true;
    options.noFollow = true;
    platform::Failure why = platform::Failure::None;
    auto file = platform::File::open(path, options, &why);
    if (!file) {
        error = why == platform::Failure::Missing ? "no bisect is under way (start one with --good)"
                                                  : fileProblem(path, why);
        return std::nullopt;
    }
    // A size that cannot be told counts as 0, which gives an empty text and fails at the first
    // line. The buffer is capped at 1 MiB, so a huge file cannot make it larger before `ok`
    // refuses it.
    const std::uint64_t size = file->size().value_or(0);
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLargestState)), '\0');
    State s;
    std::string word;
    bool ok = size <= kLargestState && file->readExactly(0, text.data(), text.size());
    std::istringstream in(text);
    std::string line;
    ok = ok && std::getline(in, line) && line == kMagic && std::getline(in, line);
    if (ok) {
        std::istringstream edits(line);
        ok = edits >> word && word == "edits";
        std::uint64_t id = 0;
        while (ok && edits >> id) s.edits.push_back(id);
        // The loop stops at the first thing that is no number; eof() tells the end of the line
        // from a stray word.
        ok = ok && edits.eof();
    }
    for (int* v : {&s.lo, &s.hi, &s.start}) ok = ok && in >> word >> *v;
    const int n = static_cast<int>(s.edits.size());
    if (!ok || s.lo < 0 || s.lo >= s.hi || s.hi > n || s.start != n) {
        error = path + " is no bisect this program wrote; remove it to start again";
        return std::nullopt;
    }
    return s;
}

bool save(const std::string& path, const std::string& imagePath, const State& s,
          std::string& error) {
    // Naming the image as an input makes create() refuse a state path that leads to the image
    // itself.
    auto out = OutputFile::create(path, {{imagePath}, false}, error);
    if (!out) return false;
    if (out->write(encode(s)) && out->commit()) return true;
    error = out->error();
    return false;
}

// How many of the bisect's edits are in force now, when they are a run from the first and the
// newest edits in force; −1 when the journal changed otherwise since the bisect began.
int positionNow(const std::string& imagePath, const std::string& programDir, const State& s,
                std::string& newest) {
    const journal::History all = journal::readHistory(programDir, imagePath, false);
    std::vector<const journal::Entry*> inForce;
    for (const journal::EditState& e : journal::editStates(all.entries)) {
        if (e.applied()) inForce.push_back(e.edit);
    }
    // Edits older than the bisect's first one in force are passed over; from there on the list
    // must match edits[0], edits[1] and so on. With edits 11 to 14 and 9, 10, 11, 12 in force,
    // first is 2 and the result 2; with 9, 11, 13 the result is −1. When none of them is in force
    // the result is 0.
    std::size_t first = inForce.size();
    for (std::size_t i = 0; i < inForce.size(); ++i) {
        if (std::find(s.edits.begin(), s.edits.end(), inForce[i]->id) != s.edits.end()) {
            first = i;
            break;
        }
    }
    const std::size_t count = inForce.size() - first;
    if (count > s.edits.size()) return -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (inForce[first + i]->id != s.edits[i]) return -1;
    }
    newest = count == 0 ? std::string() : inForce.back()->operation;
    return static_cast<int>(count);
}

// The most answers still needed to bring span down to 1: a span of 1 gives 0, 2 gives 1, 5 gives
// 3.
int stepsFor(int span) {
    int steps = 0;
    while ((1 << steps) < span) ++steps;
    return steps;
}

// Takes the image from state `from` to state `to` by undo or redo, and says where it is.
BisectStep moveTo(const std::string& imagePath, const std::string& programDir, const State& s,
                  int from, int to) {
    BisectStep step;
    step.total = static_cast<int>(s.edits.size());
    if (to != from) {
        const journal::UndoResult r = to < from ? journal::undo(imagePath, programDir, from - to)
                                                : journal::redo(imagePath, programDir, to - from);
        step.done = r.done;
        step.back = to < from;
        step.notice = r.notice;
        if (!r.ok) {
            step.error = r.error;
            return step;
        }
    }
    step.ok = true;
    step.position = to;
    step.stepsLeft = stepsFor(s.hi - s.lo);
    std::string newest;
    if (positionNow(imagePath, programDir, s, newest) == to) step.atOperation = newest;
    return step;
}

BisectStep refused(std::string error) {
    BisectStep step;
    step.error = std::move(error);
    return step;
}

// Where the bisect stands after an answer: the first bad edit when one is left, else the image
// at the middle state.
BisectStep next(const std::string& imagePath, const std::string& programDir, State s, int from) {
    const std::string path = bisectPath(programDir, imagePath);
    if (s.hi - s.lo <= 1) {
        std::string error;
        // The final bounds are saved too: from them bisectAnswer() refuses further answers and
        // bisectReset() knows where to return. The image is not moved.
        if (!save(path, imagePath, s, error)) return refused(error);
        BisectStep step;
        step.ok = true;
        step.found = true;
        step.position = from;
        step.total = static_cast<int>(s.edits.size());
        // Named as history numbers it: the edits from the newest down to it.
        const std::uint64_t id = s.edits[static_cast<std::size_t>(s.hi - 1)];
        // Relies on newer edits having larger ids: with 7 found and edits 7, 8 and 9 listed,
        // firstBad is 3. Entries of other kinds are not counted.
        for (const journal::Entry& e : journal::readHistory(programDir, imagePath).entries) {
            if (e.kind != journal::Kind::Edit || e.id < id) continue;
            ++step.firstBad;
            if (e.id == id) step.firstBadOperation = e.operation;
        }
        return step;
    }
    // With hi - lo at least 2, mid lies strictly between them, so either answer narrows the range:
    // 0 and 5 give 2, and after "good" 2 and 5 give 3. The bounds are saved before the move, so a
    // failed save leaves the image where it was.
    const int mid = (s.lo + s.hi) / 2;
    std::string error;
    if (!save(path, imagePath, s, error)) return refused(error);
    return moveTo(imagePath, programDir, s, from, mid);
}

}  // namespace

std::string bisectPath(const std::string& programDir, const std::string& imagePath) {
    return journal::journalPath(programDir, imagePath) + ".bisect";
}

BisectStep bisectStart(const std::string& imagePath, const std::string& programDir,
                       const std::string& good, const std::string& bad) {
    const std::string path = bisectPath(programDir, imagePath);
    if (platform::inspect(path).failure != platform::Failure::Missing)
        return refused("a bisect is under way already (bisect IMAGE reset ends it)");
    const Way toGood = wayTo(imagePath, programDir, good);
    if (!toGood.error.empty()) return refused(toGood.error);
    if (toGood.forth > 0)
        return refused("the good state lies ahead of the image (redo --to reaches it first)");
    State s;
    s.edits = toGood.sinceEdits;
    s.start = static_cast<int>(s.edits.size());
    s.hi = s.start;
    if (!bad.empty()) {
        const Way toBad = wayTo(imagePath, programDir, bad);
        if (!toBad.error.empty()) return refused(toBad.error);
        if (toBad.forth > 0)
            return refused("the bad state lies ahead of the image (redo --to reaches it first)");
        // toBad.back counts the undo steps from the present image. With 8 edits since the good
        // state and the bad state 3 back, hi is 5, and next() goes from state 8 to 2 by undoing 6.
        // A bad state no newer than the good one gives 0 or less.
        s.hi = s.start - toBad.back;
    }
    if (s.hi <= 0) return refused("no edit lies between the good state and the bad one");
    return next(imagePath, programDir, s, s.start);
}

BisectStep bisectAnswer(const std::string& imagePath, const std::string& programDir, bool good) {
    std::string error;
    auto s = load(bisectPath(programDir, imagePath), error);
    if (!s) return refused(error);
    if (s->hi - s->lo <= 1)
        return refused(
            "the bisect has found the first bad edit (bisect IMAGE reset returns to where it "
            "began)");
    std::string newest;
    const int at = positionNow(imagePath, programDir, *s, newest);
    if (at < 0)
        return refused(
            "the image's journal changed since the bisect began (an edit, undo or redo of its "
            "own): bisect IMAGE reset ends it");
    // The answer applies to where the image stands, not to the middle last chosen, so another
    // state strictly between the bounds will do. With lo 2 and hi 8, "good" at state 4 sets lo to
    // 4 and next() goes on to 6.
    if (at <= s->lo || at >= s->hi)
        return refused("the image is not at a state between the good and the bad one (" +
                       std::to_string(at) + " of " + std::to_string(s->edits.size()) +
                       " edits in force): bisect IMAGE reset ends the bisect");
    (good ? s->lo : s->hi) = at;
    return next(imagePath, programDir, *s, at);
}

BisectStep bisectReset(const std::string& imagePath, const std::string& programDir) {
    const std::string path = bisectPath(programDir, imagePath);
    std::string error;
    auto s = load(path, error);
    if (!s) return refused(error);
    std::string newest;
    const int at = positionNow(imagePath, programDir, *s, newest);
    if (at < 0)
        return refused(
            "the image's journal changed since the bisect began, so the state it started from "
            "cannot be reached by redo; the bisect is left as it is");
    // start equals edits.size(), so this redoes the edits not in force, or does nothing when all
    // are. The state file is removed only after the move succeeds; until then it is kept for
    // another reset.
    BisectStep step = moveTo(imagePath, programDir, *s, at, s->start);
    if (step.ok && !platform::removeFile(path)) {
        step.ok = false;
        step.error = path + " cannot be removed";
    }
    return step;
}

}  // namespace orvane::core::history
