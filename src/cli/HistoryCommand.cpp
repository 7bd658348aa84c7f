/*
 * Registers history, undo, redo and checkpoint, the commands that read an image's journal or move
 * the image along it. history first has an interrupted operation put back, then reads the entries,
 * picks out edits and checkpoints, has them described by field and prints them as text or JSON;
 * with --clear it empties the journal instead. The others open the image for writing as a check
 * and then leave the work to the journal and history functions, which are given the image path and
 * the program directory. Each callback puts the exit code in the caller's status.
 */
#include <cstdio>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"
#include "core/files/OutputFile.h"
#include "core/history/Described.h"
#include "core/history/Points.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Journal.h"
#include "core/journal/Recovery.h"
#include "core/journal/Undo.h"
#include "core/platform/Files.h"
#include "core/platform/Process.h"

namespace orvane::cli {

namespace {

// Gives local time, so the same entry reads differently under another time zone. With a four-digit
// year the text takes 19 characters and a terminator, well within the buffer.
std::string when(std::int64_t time) {
    char text[32];
    const std::tm local = core::platform::localTime(static_cast<std::time_t>(time));
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The edits `history` lists unless asked for all: read from the end of the journal, they cost
// the same however long it has grown.
constexpr int kNewestShown = 50;
// An edit that wrote more (a patch import writes megabytes) is described only when --fields
// asks: the listing stays quick and small.
constexpr std::size_t kLargestDescribed = 128 * 1024;
// The records listed under an edit unless --fields asks for all (an apply of a whole table
// changes hundreds).
constexpr std::size_t kFoldedRecords = 20;

// `newest` counts only while `all` is false, so --all wins when both are given. An empty `format`
// means text.
struct HistoryOptions {
    std::string image;
    bool clearIt = false, yes = false, all = false, fields = false;
    int newest = kNewestShown;
    std::string format;
};

using Described = std::optional<std::vector<core::history::RecordLine>>;

// The suffix for a line of the text listing, empty for an edit that simply stands. The entry's own
// state is tested before `undone`, so "[undone]" appears only on an entry that is neither rolled
// back, left as it was nor still begun. `busy` matters for a begun entry alone: the listing then
// cannot tell work in progress from an interruption.
const char* stateTag(const core::journal::Entry& e, bool undone, bool busy) {
    using core::journal::State;
    return e.state == State::RolledBack ? "  [rolled back]"
           : e.state == State::LeftAsIs ? "  [interrupted, left as it was]"
           : e.state == State::Begun
               ? (busy ? "  [in progress, or interrupted]" : "  [interrupted]")
           : undone ? "  [undone]"
                    : "";
}

// Tests the cases in the same order as stateTag, but has a word for each of them, "done" included,
// because JSON carries the state as a value of its own and not as a suffix.
const char* stateWord(const core::journal::Entry& e, bool undone) {
    using core::journal::State;
    return e.state == State::RolledBack ? "rolled back"
           : e.state == State::LeftAsIs ? "interrupted, left as it was"
           : e.state == State::Begun    ? "interrupted"
           : undone                     ? "undone"
                                        : "done";
}

// A kind that none of the tests names falls through to "edit".
const char* kindWord(core::journal::Kind kind) {
    using core::journal::Kind;
    return kind == Kind::Checkpoint ? "checkpoint"
           : kind == Kind::Undo     ? "undo"
           : kind == Kind::Redo     ? "redo"
                                    : "edit";
}

// The label follows the text in brackets; without one the text is returned as it is, so no empty
// brackets are printed.
std::string labelled(const std::string& text, const core::history::RecordLine& r) {
    return r.label.empty() ? text : text + "  [" + r.label + "]";
}

// What an edit changed: one line a record, in the words of diff (the first kFoldedRecords of
// them), or with `unfolded` the record on a line and each of its fields on a line of its own.
void printRecords(const std::vector<core::history::RecordLine>& records, bool unfolded) {
    std::size_t shown = 0;
    for (const core::history::RecordLine& r : records) {
        if (!unfolded) {
            // The count goes up before the test, so with kFoldedRecords at 20 the 21st record
            // leaves the loop without being printed.
            if (++shown > kFoldedRecords) break;
            say("      %s\n", labelled(r.text, r).c_str());
            continue;
        }
        if (r.head.empty()) {  // a unit found on one side only: no fields to list
            say("      %s\n", labelled(r.text, r).c_str());
            continue;
        }
        // The record's heading comes first, then its fields indented two columns further. Changed
        // bytes that belong to no listed field get one closing line, so that a record without
        // field lines still shows that something in it changed.
        say("      %s\n", labelled(r.head, r).c_str());
        for (const core::tables::FieldChange& f : r.fields)
            say("        %s\n", core::tables::describe(f).c_str());
        if (r.otherBytes) say("        %s\n", core::tables::kOtherBytes);
    }
    // Says how many records the loop left out: 23 records give 20 lines and "… and 3 more
    // records". Unfolded output leaves none out and needs no such line.
    if (!unfolded && records.size() > kFoldedRecords)
        say("      … and %s (--fields lists every one)\n",
            counted(records.size() - kFoldedRecords, "more record", "more records").c_str());
}

// Prints the listing as one JSON document. `shown`, `undone`, `described` and `large` run in
// parallel, newest first: index i means the same entry in all four. A null pointer in `described`
// means the entry was not described, and a pointer to an empty optional means that its description
// could not be made.
int printJson(const core::journal::History& history, const std::string& path,
              const std::vector<const core::journal::Entry*>& shown,
              const std::vector<bool>& undone, const std::vector<const Described*>& described,
              const std::vector<bool>& large, const std::string& fieldsProblem) {
    using nlohmann::json;
    json out;
    out["journal"] = path;
    out["complete"] = history.complete;
    // The key is present only when there is a problem to report, so a script can test for the key
    // itself.
    if (!fieldsProblem.empty()) out["fields_problem"] = fieldsProblem;
    json damaged = json::array();
    for (const core::journal::Damage& d : history.damaged)
        damaged.push_back({{"from", d.from}, {"to", d.to}});
    out["damaged"] = damaged;
    json entries = json::array();
    std::size_t number = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const core::journal::Entry& e = *shown[i];
        json entry = {{"id", e.id},
                      {"kind", kindWord(e.kind)},
                      {"time", when(e.time)},
                      {"operation", e.operation},
                      {"state", stateWord(e, undone[i])},
                      {"bytes", e.bytesWritten}};
        // Only edits are counted, from the newest, which gives them the same numbers as the text
        // listing. A checkpoint has no "number" key; "id" is the journal's own and a different
        // count.
        if (e.kind == core::journal::Kind::Edit) entry["number"] = ++number;
        // Tells a script that records are absent because the edit was passed over for its size,
        // and not because nothing changed.
        if (large[i]) entry["records_not_read"] = true;
        // The pointer has to be tested before the optional behind it. If either is empty the
        // "records" key is left out, whereas an entry described as having no records gets an empty
        // array.
        if (described[i] && *described[i]) {
            json records = json::array();
            for (const core::history::RecordLine& r : **described[i]) {
                json record = {{"table", r.table}, {"record", r.key}, {"name", r.name}};
                if (!r.label.empty()) record["label"] = r.label;
                if (!r.onlyIn.empty()) record["only_in"] = r.onlyIn;
                json fields = json::array();
                for (const core::tables::FieldChange& f : r.fields)
                    fields.push_back({{"field", f.field}, {"before", f.from}, {"after", f.to}});
                record["fields"] = fields;
                record["other_bytes"] = r.otherBytes;
                records.push_back(record);
            }
            entry["records"] = records;
        }
        entries.push_back(entry);
    }
    out["entries"] = entries;
    // Indents by one tab a level.
    say("%s\n", out.dump(1, '\t').c_str());
    // A damaged or unreadable journal gives status 1 although the document has been printed, so a
    // script has to look at the output as well as the status.
    return history.damaged.empty() && history.problem.empty() ? 0 : 1;
}

// Runs history from the checks on the image to the last line printed. The order matters: clearing
// returns before recovery or reading begins, recovery comes before the journal is read, and the
// lists built from the entries are turned round only once they are complete.
int runHistory(const HistoryOptions& o) {
    using namespace orvane::core::journal;
    const std::string& image = o.image;
    // A missing image has no history to show: said as every command says it.
    const core::platform::PathInfo info = core::platform::inspect(image);
    if (info.failure == core::platform::Failure::Missing)
        return fail(core::fileProblem(image, info.failure));
    if (info.directory) return fail(image + ": is a directory");
    const std::string home = core::programDirectory();
    const std::string path = journalPath(home, image);
    if (o.clearIt) {
        if (!o.yes) {
            // Without a terminal nobody can answer the question, and input from a pipe must not be
            // taken for consent. Status 2 sets this apart from a question answered with no, which
            // gives 1.
            if (!core::platform::isTerminal(stdin)) {
                tell("orvane-cli: clearing the journal needs --yes when not asked on a terminal\n");
                return 2;
            }
            tell("Clear the journal of %s? Its edits can no longer be undone. [y/N] ",
                 image.c_str());
            std::string answer;
            std::getline(std::cin, answer);
            // Only these three answers go on. A bare Enter or the end of input leaves `answer`
            // empty and so counts as no.
            if (answer != "y" && answer != "Y" && answer != "yes") return 1;
        }
        const UndoResult cleared = clearJournal(image, home);
        // The notice is passed on whether or not the clearing succeeded, so it comes before the
        // test of `ok`.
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
    // The newest entries with their bytes, up to a bound (a patch import holds megabytes), as
    // the journal's end is read for the listing; the fields read the others' bytes back one at
    // a time.
    const History history = o.all ? readHistory(home, image, false)
                                  : readNewest(home, image, {Reach::For::Edits, o.newest},
                                               core::history::kKeptForDescribing);
    // Holds one state for each edit and none for other kinds, so its size also serves as the
    // number of edits in the heading.
    const std::vector<EditState> states = editStates(history.entries);
    // The entries listed, newest first: the edits (with their state) and the checkpoints.
    std::vector<const Entry*> shown;
    std::vector<bool> undone;
    std::vector<const Described*> described;
    {
        // `s` moves on only at an edit, since the states leave out the other kinds: in the run
        // edit, checkpoint, edit, the second edit takes states[1]. Undo and redo entries match
        // neither branch and are not listed.
        std::size_t s = 0;
        for (const Entry& e : history.entries) {
            if (e.kind == Kind::Edit) {
                shown.push_back(&e);
                undone.push_back(states[s++].undone);
            } else if (e.kind == Kind::Checkpoint) {
                shown.push_back(&e);
                undone.push_back(false);
            }
        }
    }
    // By field, each edit (and each undo or redo, which the listing folds into its edit's
    // state) compared between the image before it and after it.
    std::string fieldsProblem;
    // Indexed like history.entries and not like `shown`, and so is passedOver. Both stay empty
    // when the journal has a problem or holds no entries, because describeEntries is then not
    // called.
    std::optional<std::vector<Described>> descriptions;
    std::vector<bool> passedOver;
    if (history.problem.empty() && !history.entries.empty())
        descriptions =
            core::history::describeEntries(image, home, history, fieldsProblem,
                                           o.fields ? SIZE_MAX : kLargestDescribed, &passedOver);
    std::vector<bool> large;
    for (const Entry* e : shown) {
        // `shown` points into history.entries, so the distance from its first element is the
        // entry's index there. If the entry at index 5 is the third one listed, its description is
        // still found at 5. The entries must stay where they are for as long as these pointers are
        // used.
        const auto at = static_cast<std::size_t>(e - history.entries.data());
        // The bounds test covers the case where passedOver was never filled.
        const bool over = at < passedOver.size() && passedOver[at];
        // The address of an element of `descriptions`, which must therefore not change until the
        // listing is printed.
        described.push_back(descriptions && !over ? &(*descriptions)[at] : nullptr);
        large.push_back(over);
    }
    // The journal runs from oldest to newest and the listing the other way. All four vectors have
    // to be reversed together, or states and descriptions would end up beside the wrong entries.
    std::reverse(shown.begin(), shown.end());
    std::reverse(undone.begin(), undone.end());
    std::reverse(described.begin(), described.end());
    std::reverse(large.begin(), large.end());
    // JSON leaves here, before the first line of text, so that standard output holds nothing but
    // the document.
    if (o.format == "json")
        return printJson(history, path, shown, undone, described, large, fieldsProblem);
    const auto size = static_cast<long long>(core::platform::inspect(path).size);
    // `complete` tells whether the entries read are the whole journal. If not, the count covers
    // only the part that was read, and the heading says so.
    if (history.complete)
        say("journal: %s (%lld bytes, %s)\n", path.c_str(), size,
            counted(states.size(), "edit", "edits").c_str());
    else
        say("journal: %s (%lld bytes; the newest %s, --all lists every one)\n", path.c_str(), size,
            counted(states.size(), "edit", "edits").c_str());
    // The heading with the journal's path is already out, so the user knows which file this is
    // about. There are no entries to go on with.
    if (!history.problem.empty()) {
        say("the journal cannot be read: %s; the next edit keeps it under another name and starts "
            "a new one\n",
            history.problem.c_str());
        return 1;
    }
    if (!fieldsProblem.empty()) say("fields not shown: %s\n", fieldsProblem.c_str());
    for (const std::string& line :
         core::history::describeDamage(history, static_cast<std::uint64_t>(size)))
        say("%s\n", line.c_str());
    // Edits are numbered from the newest, 1, 2, …, one number an edit: what `undo N` counts when
    // none is undone, and what --since, --to and --good take. (The journal's own ids count undos,
    // redos and marks as well, and leave gaps.) A checkpoint stands between them, unnumbered.
    std::size_t number = 0;
    // This loop numbers entries exactly as printJson does; a change to the rule has to be made in
    // both, or the two formats would give different numbers for one edit.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Entry& e = *shown[i];
        if (e.kind == Kind::Checkpoint) {
            say("   -  %s  checkpoint \"%s\"\n", when(e.time).c_str(), e.operation.c_str());
            continue;
        }
        say("%4zu  %s  %s  (%s)%s\n", ++number, when(e.time).c_str(), e.operation.c_str(),
            counted(e.bytesWritten, "byte", "bytes").c_str(), stateTag(e, undone[i], earlier.busy));
        // An edit passed over for its size also has a null description, so this test must come
        // before the next one for the hint to be printed.
        if (large[i]) {
            say("      (a large edit: --fields says what it changed)\n");
            continue;
        }
        // No descriptions were made at all; a reason, if one was given, stands once above the list
        // and is not repeated under each edit.
        if (!described[i]) continue;
        // Here there is a description slot but nothing in it, which concerns this one entry; the
        // others are still listed with their records.
        if (!*described[i]) {
            say("      (its bytes cannot be read back from the journal)\n");
            continue;
        }
        // The first star follows the pointer and the second opens the optional; both have been
        // tested above.
        printRecords(**described[i], o.fields);
    }
    return history.damaged.empty() ? 0 : 1;
}

// Carries out undo and redo alike. A `to` that is not empty takes precedence over `count`, and
// `redoing` chooses the direction in either case.
int undoOrRedo(const std::string& image, int count, bool force, bool redoing,
               const std::string& to) {
    // Opens the image only to see that it is accepted and can be written. The result is a
    // temporary that is gone at the end of this condition, before the calls below are given the
    // path.
    if (!openTableImage(image, core::OpenMode::ReadWrite)) return 1;
    const std::string home = core::programDirectory();
    const core::journal::UndoResult r = !to.empty()
                                            ? core::history::goTo(image, home, to, !redoing, force)
                                        : redoing ? core::journal::redo(image, home, count, force)
                                                  : core::journal::undo(image, home, count, force);
    if (!r.notice.empty()) tell("orvane-cli: %s\n", r.notice.c_str());
    // Printed before `ok` is looked at, so whatever `done` holds is named even when the run ends
    // in an error.
    for (const std::string& op : r.done) say("%s: %s\n", redoing ? "redone" : "undone", op.c_str());
    if (!r.ok) {
        tell("orvane-cli: %s\n", r.error.c_str());
        return 1;
    }
    // Being at the point already is no error: nothing was done, the user is told, and the status
    // is 0.
    if (!to.empty() && r.done.empty())
        say("the image is at %s already\n", core::history::pointName(to).c_str());
    return 0;
}

// Opens the image first for the same check as undoOrRedo, so a checkpoint is not made for a file
// that is refused as an image.
int runCheckpoint(const std::string& image, const std::string& name) {
    if (!openTableImage(image, core::OpenMode::ReadWrite)) return 1;
    const auto r = core::history::makeCheckpoint(image, core::programDirectory(), name);
    if (!r.notice.empty()) tell("orvane-cli: %s\n", r.notice.c_str());
    if (!r.ok) return fail(r.error);
    // The id is the one the journal gave the entry. It is not a number from the history listing,
    // where checkpoints have none.
    say("checkpoint \"%s\" (entry %llu)\n", name.c_str(), static_cast<unsigned long long>(r.id));
    return 0;
}

}  // namespace

void addHistory(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "history",
        "the journaled edits of IMAGE, newest first, marking those undone, and the journal's size");
    cmd->footer(
        "Edits are numbered from the newest, 1, 2, ...; checkpoints are listed where they were\n"
        "made. Under each edit, what it changed: one line a record in the words of diff (the\n"
        "first " +
        std::to_string(kFoldedRecords) +
        "); --fields lists every record with each field on a line of its own.\n--format json "
        "writes the edits and their fields for scripts. An edit of more than " +
        std::to_string(kLargestDescribed / 1024) + " KiB is\ndescribed only with --fields.");
    // Shared with the callback because parsing fills these members after this function has
    // returned.
    auto o = std::make_shared<HistoryOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image")->required();
    cmd->add_flag("--all", o->all,
                  "list every edit and check the whole journal (otherwise the newest " +
                      std::to_string(kNewestShown) + ")");
    cmd->add_option("--last", o->newest,
                    "list the newest N edits (" + std::to_string(kNewestShown) + " unless told)")
        ->option_text("N")
        ->check(CLI::Range(1, 1'000'000));
    cmd->add_flag("--fields", o->fields,
                  "under each edit, every record it changed and each field on a line");
    cmd->add_option("--format", o->format, "text or json")->check(CLI::IsMember({"text", "json"}));
    auto* clearFlag = cmd->add_flag(
        "--clear", o->clearIt,
        "empty the journal, after a question (refused while another process has the image)");
    // --yes without --clear is refused while the command line is parsed, so runHistory never sees
    // it alone.
    cmd->add_flag("--yes", o->yes, "clear without the question")->needs(clearFlag);
    cmd->callback([o, &status] { status = runHistory(*o); });
}

// Registers both commands from one body, which keeps their options the same; only the wording and
// the `redoing` flag differ.
void addUndoRedo(CLI::App& app, int& status) {
    for (const bool redoing : {false, true}) {
        auto* cmd = app.add_subcommand(redoing ? "redo" : "undo",
                                       redoing ? "make undone edits again, oldest undone first"
                                               : "undo the newest edits not yet undone");
        cmd->footer(std::string("N edits, 1 by default; --to POINT as many as ") +
                    (redoing ? "bring the image forth" : "take the image back") +
                    " to a checkpoint\n(by its name) or to the state right after an edit (by its "
                    "number in history). A region that no longer\nholds what the edit wrote is "
                    "named and nothing is "
                    "changed, unless --force.");
        // Made anew on each turn of the loop, so undo and redo do not write into each other's
        // values.
        auto image = std::make_shared<std::string>();
        auto count = std::make_shared<int>(1);
        auto force = std::make_shared<bool>(false);
        auto to = std::make_shared<std::string>();
        cmd->add_option("IMAGE", *image, "the disc image")->required();
        auto* n = cmd->add_option("N", *count, "how many edits")->check(CLI::Range(1, 1'000'000));
        // N and --to together are refused at parsing. With --to alone `count` keeps its 1, which
        // undoOrRedo then does not use.
        cmd->add_option("--to", *to, "a checkpoint's name or an edit's number")
            ->option_text("POINT")
            ->excludes(n);
        cmd->add_flag("--force", *force, "write the bytes even where the image changed since");
        // Copies the pointers and `redoing`, which end with this turn of the loop, and refers only
        // to `status`, which belongs to the caller.
        cmd->callback([=, &status] { status = undoOrRedo(*image, *count, *force, redoing, *to); });
    }
}

void addCheckpoint(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "checkpoint", "mark the state IMAGE is in now under NAME, to come back to or compare with");
    cmd->footer(
        "A journal entry that writes nothing. NAME is unique in the image's journal and no "
        "number\n(numbers name entries). undo --to NAME and redo --to NAME go to it, diff --since "
        "NAME\nlists what changed after it, revert --to NAME puts a record back.");
    auto image = std::make_shared<std::string>();
    auto name = std::make_shared<std::string>();
    cmd->add_option("IMAGE", *image, "the disc image")->required();
    cmd->add_option("NAME", *name, "the checkpoint's name")->required();
    // Copies the two pointers for the same reason as in addUndoRedo: the values are filled in
    // after this function returns.
    cmd->callback([=, &status] { status = runCheckpoint(*image, *name); });
}

}  // namespace orvane::cli
