// The orvane module: an image's tables for Python scripts, over the same core functions as
// orvane-cli: the same size check, the same cell checks, the same planning, the one journal.
#include <dlfcn.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <ctime>
#include <filesystem>

#include "Tables.h"
#include "core/check/Check.h"
#include "core/files/OutputFile.h"
#include "core/history/Described.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Journal.h"
#include "core/journal/Recovery.h"
#include "core/journal/Undo.h"
#include "core/platform/Files.h"
#include "core/tables/Query.h"
#include "core/tables/TableImage.h"
#include "core/tables/TableOps.h"

namespace orvane::python {

using namespace orvane::core;
using namespace orvane::core::tables;

namespace {

// The directory of the orvane-cli this module was installed with: the module lies in
// PREFIX/lib/python3/dist-packages (in the build tree too), the programs in PREFIX/bin. The
// program directory (the journals, the name lists) is then the one orvane-cli chooses.
std::string programBinDirectory() {
    // The address of this very function lies in the shared object being run, so dladdr names the
    // module's own file and not the Python interpreter. When that fails, the empty string goes on
    // to programHomeBeside.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&programBinDirectory), &info) || !info.dli_fname) return {};
    // dli_fname may be a relative path, so it is made absolute before its directory is taken. With
    // ../../../bin as the relative part, a module in /usr/lib/python3/dist-packages gives
    // /usr/bin. lexically_normal folds the ".." steps as text only and follows no symbolic links.
    const std::filesystem::path module(info.dli_fname);
    return (std::filesystem::absolute(module).parent_path() / ORVANE_BIN_FROM_MODULE)
        .lexically_normal()
        .string();
}

// The Image constructor asks for this once and hands the result to its edits, so the reads, the
// journal and the undo of one Image use the same directory.
std::string programDir() { return programHomeBeside(programBinDirectory()).dir; }

// Turns the core's result and its two out strings into a returned image or a Refused exception.
// The notice is told before the result is looked at, so it is passed on even when the opening
// fails.
OpenImage openImage(const std::string& path, const std::string& home, OpenMode mode) {
    std::string notice, error;
    auto image = openImageForTables(path, mode, home, notice, error);
    tell(notice);
    if (!image) throw Refused(error);
    return std::move(*image);
}

// Gives a reference to the core's own table description, not a copy. ScriptEdit compares the
// addresses of these descriptions to tell whether it has read a table already, so returning a copy
// here would break that test.
const Table& tableCalled(const std::string& name) {
    if (const Table* t = findTable(name)) return *t;
    std::string all;
    for (const Table* t : allTables()) all += " " + t->name;
    throw Refused("no table '" + name + "'; the tables are:" + all);
}

// None and an empty list both mean all tables. A wrong name throws here, which callers use to
// refuse it before they open the image. Names are kept in the order given, and a name given twice
// is worked through twice.
std::vector<const Table*> tablesCalled(const std::optional<std::vector<std::string>>& names) {
    if (!names || names->empty()) return allTables();
    std::vector<const Table*> out;
    for (const std::string& n : *names) out.push_back(&tableCalled(n));
    return out;
}

// The reader holds a reference to the image, so it must not outlive it. Callers here pass it
// straight into a core call and keep no copy.
ReadSource readerOf(OpenImage& image) {
    return [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
        return image.file.read(at, bytes);
    };
}

// Reads one whole table out of an open image. The image is needed only during the call: callers
// let it close afterwards and go on working with the side returned.
TableSide sideOf(const Table& table, OpenImage& image, const std::string& home) {
    auto side = readSide(table, readerOf(image), image.base, home);
    if (!side) throw Refused(kUnreadableImage);
    return std::move(*side);
}

// One edit of a script: the tables it reads, the values it gives, then one journal entry for
// all of them, written only when the `with` block ends without an exception.
class ScriptEdit {
public:
    // Opens and reads nothing: the image is first touched when the script asks for a table.
    ScriptEdit(std::string image, std::string home, std::string operation, bool noNewErrors)
        : m_image(std::move(image)),
          m_home(std::move(home)),
          m_operation(std::move(operation)),
          m_noNewErrors(noNewErrors) {}

    // Asking twice for the same table gives the same snapshot, so values given through the first
    // view are still there in the second and both end up in one plan.
    TableView table(const std::string& name) {
        if (m_over) throw Refused("this edit has ended: start another one");
        const Table& unbound = tableCalled(name);
        for (const auto& s : m_tables) {
            if (s->side.plain == &unbound) return {s};
        }
        // Read now and let go again: the image is held only while the edit is written.
        TableSide side = withoutGil([&] {
            // The image is local to the lambda, so it is closed again before the GIL is taken
            // back.
            OpenImage image = openImage(m_image, m_home, OpenMode::Read);
            return sideOf(unbound, image, m_home);
        });
        // The flag is true for a table read through an edit, whose records take values, and false
        // in Image::table.
        m_tables.push_back(makeSnapshot(std::move(side), true));
        // Sorting fixes the order of plans, of the lines of changes() and of the tables handed to
        // the commit, whatever order the script read them in. The new snapshot need not be last
        // afterwards, so it is looked up again instead of taken from the back.
        std::sort(m_tables.begin(), m_tables.end(), [](const auto& a, const auto& b) {
            return tablePlace(a->side.plain->name) < tablePlace(b->side.plain->name);
        });
        return {find(unbound)};
    }

    // What the edit would write, as apply plans it: one plan for each table read.
    std::vector<std::pair<const Snapshot*, ApplyPlan>> plans() const {
        // The pairs hold plain pointers to snapshots owned by m_tables, so a plan is usable only
        // as long as this edit is. A table that was read but given no values still gets a pair,
        // with an empty plan.
        std::vector<std::pair<const Snapshot*, ApplyPlan>> out;
        for (const auto& s : m_tables) {
            ApplyPlan plan;
            // The list is in the order the script gave values. A sorted copy makes the plan run by
            // record index, so touching records 7 and then 3 plans 3 before 7. The snapshot itself
            // stays as it is, since this method is const and may run several times before the
            // commit.
            std::vector<int> order = s->touched;
            std::sort(order.begin(), order.end());
            // A record given a value was decoded when it was first given one.
            for (const int i : order)
                planRecord(plan, s->table(), i, s->side.data.record(i), s->read(i),
                           *s->wanted[static_cast<std::size_t>(i)]);
            out.emplace_back(s.get(), std::move(plan));
        }
        return out;
    }

    // The lines of apply's dry run: each record that changes, then what the change does to the
    // findings of check; last, the refusal the edit would meet at its end, in apply's words.
    std::vector<std::string> changes() const {
        // The checks follow the order of write(): shared bytes first, then new errors. Keep the
        // two in step, or the dry run would show another refusal than the one the end of the block
        // gives.
        const auto planned = plans();
        std::vector<std::string> lines;
        for (const auto& [s, plan] : planned) {
            for (const RecordChange& c : plan.changes) lines.push_back(describe(s->table(), c));
        }
        // With nothing to change there is no impact to work out, so the image is not opened.
        if (lines.empty()) return lines;
        // Writes that clash over shared bytes could not be carried out, so their effect on the
        // findings is not worked out and the problem is the last line.
        if (std::string problem = sharedBytesProblem(partsOf(planned)); !problem.empty()) {
            lines.push_back(std::move(problem));
            return lines;
        }
        // Opened for reading only: the planned writes are handed to the check as data and do not
        // reach the image.
        const check::Impact impact = withoutGil([&] {
            OpenImage image = openImage(m_image, m_home, OpenMode::Read);
            return impactOf(image, planned);
        });
        for (std::string& line : check::describeImpact(impact)) lines.push_back(std::move(line));
        if (std::string refusal = newErrorsRefusal(impact); !refusal.empty())
            lines.push_back(std::move(refusal));
        return lines;
    }

    // Written under the image's locks, and only where the image still holds what the edit read:
    // anything written in between (orvane-cli, the editor, another script) makes it write
    // nothing, never a mix of both.
    void commit() {
        // Planning comes before end() and with the GIL held, so the values cannot change while
        // they are being collected.
        const auto planned = plans();
        std::size_t records = 0;
        for (const auto& p : planned) records += p.second.changes.size();
        // The edit is closed before anything can be written or refused. A refusal in write()
        // therefore leaves it ended as well, and the script has to start a new edit to try again.
        end();
        // A block that changes nothing opens no image and leaves no entry in the journal.
        if (records == 0) return;
        // Without the GIL from here: the edit has ended, so no thread changes what it planned.
        withoutGil([&] { write(planned); });
    }

    // Both flags are needed: m_over stops table() from reading more, while the flag in each
    // snapshot reaches the views and records that the script may still hold after the block.
    void end() {
        m_over = true;
        for (const auto& s : m_tables) s->over = true;
    }

private:
    using Planned = std::vector<std::pair<const Snapshot*, ApplyPlan>>;

    static std::vector<PlannedTable> partsOf(const Planned& planned) {
        std::vector<PlannedTable> parts;
        // The parts point into the snapshots and into the plans inside `planned`, so `planned`
        // must outlive them. Binding by reference matters here: with a copy, &plan would point at
        // a loop variable that is gone after each turn.
        for (const auto& [s, plan] : planned) parts.push_back({&s->table(), &s->side.data, &plan});
        return parts;
    }

    // What the planned writes do to the findings of check, in the image as it holds the tables
    // read.
    check::Impact impactOf(OpenImage& image, const Planned& planned) const {
        // Two lists go to the check: the bytes that would be written, placed by this image's base,
        // and the data of each table read, including those whose plan is empty.
        std::vector<check::Write> writes;
        std::vector<check::Known> known;
        for (const auto& [s, plan] : planned) {
            check::addPlannedWrites(writes, s->table(), image.base, plan);
            known.push_back({&s->table(), &s->side.data});
        }
        auto impact = check::impactOfWrites(readerOf(image), image.base, m_home, writes, known);
        if (!impact) throw Refused(kUnreadableImage);
        return std::move(*impact);
    }

    // The refusal of an edit asked not to bring in errors, where it brings some in; or empty.
    std::string newErrorsRefusal(const check::Impact& impact) const {
        // Without the option this is empty, which both callers take as no objection. The second
        // argument is the option's name as scripts spell it.
        return m_noNewErrors ? check::newErrorsRefusal(impact, "no_new_errors") : std::string();
    }

    // Runs in a fixed order: refuse clashing plans, open for writing, compare each changed table
    // with what was read, check for new errors, commit, close. A throw before commitPlans means
    // that none of the planned changes has been written.
    void write(const Planned& planned) const {
        const std::vector<PlannedTable> parts = partsOf(planned);
        if (const std::string problem = sharedBytesProblem(parts); !problem.empty())
            throw Refused(problem);
        // The image stays open from here through the comparison and the commit. Comparing under
        // one opening and writing under another would leave a gap for other writers.
        OpenImage image = openImage(m_image, m_home, OpenMode::ReadWrite);
        for (const auto& [s, plan] : planned) {
            // Tables that were only read are not compared, so a change made to them elsewhere does
            // not stop this edit.
            if (plan.changes.empty()) continue;
            // Binding may place the bound table in `storage`, so it is declared outside the call
            // and lives as long as `now` is used.
            std::optional<Table> storage;
            const Table* now = bindTableToImage(*s->side.plain, image, storage, m_home);
            const auto data = now ? readImageTable(image, *now) : std::nullopt;
            if (!data) throw Refused(kUnreadableImage);
            // The record count, the raw bytes and the record starts must all be equal. One
            // differing byte refuses the whole edit, even if it belongs to a record the script
            // never touched.
            if (now->count != s->table().count || data->bytes != s->side.data.bytes ||
                data->starts != s->side.data.starts)
                throw Refused(m_image + ": its " + s->table().name +
                              " changed after this edit read them: nothing was written");
        }
        // Worked out again on the image now open for writing, since other parts of it may have
        // changed after a call of changes().
        if (m_noNewErrors) {
            if (const std::string refusal = newErrorsRefusal(impactOf(image, planned));
                !refusal.empty())
                throw Refused(refusal);
        }
        // All tables go into a single call, which is what makes the edit one journal entry that a
        // single undo takes back.
        const journal::CommitResult result =
            commitPlans(image.file, m_home, m_operation, image.base, parts);
        // Told before the result is tested, so the notice also gets through when the commit
        // failed.
        tell(result.notice);
        if (!result.ok) throw Refused(result.failure());
        // Closed by hand because a destructor has no way to report a failure. At this point the
        // commit has already succeeded, so this error is about the closing alone.
        if (!image.file.close()) throw Refused(m_image + ": closing the image failed");
    }

    // Gives null for a table not read yet. The one caller has just added the table, so it gets a
    // snapshot.
    std::shared_ptr<Snapshot> find(const Table& unbound) const {
        for (const auto& s : m_tables) {
            if (s->side.plain == &unbound) return s;
        }
        return nullptr;
    }

    // Copies of the Image's path and home, so an edit keeps working after the Image that made it
    // is gone.
    std::string m_image, m_home, m_operation;
    bool m_noNewErrors = false;                       // refuse an edit that brings in errors
    std::vector<std::shared_ptr<Snapshot>> m_tables;  // in the order of allTables
    // Set once by end() and never cleared: an edit cannot be opened again.
    bool m_over = false;
};

// A plain copy of one journal entry for Python, holding no reference to the journal it was read
// from. The state is already the text shown to the user, chosen in Image::history.
struct HistoryEntry {
    std::uint64_t id = 0;
    std::int64_t time = 0;
    std::string operation, state;
    std::size_t bytes = 0;
};

constexpr int kNewestShown = 50;  // as `history` lists unless asked for all

// Null until the module's init sets it, and holding its own reference from then on. It is a global
// because history() needs the class long after the init function has returned.
PyObject* g_journalWarning = nullptr;  // orvane.JournalWarning

// Holds just two strings and no open file or cached table, so each call sees the image as it is on
// disk at that moment. Two calls in a row may see different contents if something writes in
// between.
class Image {
public:
    explicit Image(const std::string& path) : m_path(path), m_home(programDir()) {
        // The size check, as every command makes it; nothing stays open. Like every opening of
        // the image here, after the work of any other thread on it, never during it.
        withoutGil([&] { openImage(m_path, m_home, OpenMode::Read); });
    }

    const std::string& path() const { return m_path; }
    const std::string& home() const { return m_home; }

    // The view returned is a snapshot: later writes to the image do not show in it, and the script
    // has to ask for the table again to see them.
    TableView table(const std::string& name) const {
        const Table& unbound = tableCalled(name);
        TableSide side = withoutGil([&] {
            OpenImage image = openImage(m_path, m_home, OpenMode::Read);
            return sideOf(unbound, image, m_home);
        });
        return {makeSnapshot(std::move(side), false)};
    }

    // An empty name is replaced by "script", so the journal entry still has a name to be listed
    // under.
    ScriptEdit edit(const std::string& operation, bool noNewErrors) const {
        return ScriptEdit(m_path, m_home, operation.empty() ? "script" : operation, noNewErrors);
    }

    // The lines of `diff`: against the reference copies, or another image.
    std::vector<std::string> diff(const std::optional<std::string>& other,
                                  const std::optional<std::vector<std::string>>& names) const {
        // Looked up before the image is opened, so an unknown table name is refused without
        // touching the file.
        const auto chosen = tablesCalled(names);
        return withoutGil([&] { return diffLines(chosen, other); });
    }

    // Damage to the journal (bytes that cannot be read, the entries there lost) is warned of
    // with JournalWarning, in the words of `orvane-cli history`: the edits that can be read
    // are still listed.
    std::vector<HistoryEntry> history(bool all) const {
        using namespace orvane::core::journal;
        // Filled inside the lambda but turned into warnings after it, because raising a Python
        // warning needs the GIL.
        std::vector<std::string> damage;
        const History h = withoutGil([&] {
            const platform::PathInfo info = platform::inspect(m_path);
            // A missing image is refused at once, before recovery or the journal is touched. Other
            // failures of the inspection are not treated here.
            if (info.failure == platform::Failure::Missing)
                throw Refused(fileProblem(m_path, info.failure));
            // Recovery comes before the reading, so the entries listed are in the state it left
            // them in.
            tell(recover(m_path, m_home).describe());
            History read = all ? readHistory(m_home, m_path, false)
                               : readNewest(m_home, m_path, {Reach::For::Edits, kNewestShown});
            damage = core::history::describeDamage(
                read,
                static_cast<std::uint64_t>(platform::inspect(journalPath(m_home, m_path)).size));
            return read;
        });
        // A journal that cannot be read at all is an error and not a warning, and it is thrown
        // before the damage lines are given out.
        if (!h.problem.empty()) throw Refused("the journal cannot be read: " + h.problem);
        for (const std::string& line : damage) {
            // A nonzero result means that a warning filter turned the warning into an exception.
            // That exception is already set in Python, so it is passed on as it is and no list is
            // returned.
            if (PyErr_WarnEx(g_journalWarning, line.c_str(), 1) != 0) throw py::error_already_set();
        }
        std::vector<HistoryEntry> out;
        const auto states = editStates(h.entries);
        // Walked backwards to give the newest edit first.
        for (auto it = states.rbegin(); it != states.rend(); ++it) {
            const Entry& e = *it->edit;
            // The entry's own state is tested before the undone mark, so "undone" and "done" are
            // left for edits that were neither rolled back nor interrupted.
            const char* state = e.state == State::RolledBack ? "rolled back"
                                : e.state == State::LeftAsIs ? "interrupted, left as it was"
                                : e.state == State::Begun    ? "interrupted"
                                : it->undone                 ? "undone"
                                                             : "done";
            out.push_back({e.id, e.time, e.operation, state, e.bytesWritten});
        }
        return out;
    }

    std::vector<std::string> undoOrRedo(int count, bool force, bool redoing) const {
        // A wrong count is a mistake in the call, so it raises ValueError and not orvane.Error.
        if (count < 1) throw py::value_error("how many edits: 1 or more");
        const journal::UndoResult r = withoutGil([&] {
            // The size check first, as the command makes it.
            openImage(m_path, m_home, OpenMode::ReadWrite);
            // These calls take the path and not an open image. The image opened just above is a
            // temporary that is closed at the end of its own statement, before either call starts.
            return redoing ? journal::redo(m_path, m_home, count, force)
                           : journal::undo(m_path, m_home, count, force);
        });
        tell(r.notice);
        if (!r.ok) throw Refused(r.error);
        return r.done;
    }

    using Row = std::vector<std::string>;

    std::vector<Row> find(const std::string& text,
                          const std::optional<std::vector<std::string>>& names) const {
        // The lambda runs without the GIL, so it may build C++ strings but must not touch a Python
        // object. Each match becomes key, table and name, in that order.
        return rowsOf(tablesCalled(names), [&](const TableSide& side, std::vector<Row>& rows) {
            const Table& table = side.table();
            for (const int i : findRecords(table, text))
                rows.push_back({table.recordKey(i), table.name, recordName(table, i)});
        });
    }

    std::vector<Row> whereUsed(const std::string& kind, const py::handle& what,
                               const std::optional<std::vector<std::string>>& names) const {
        const auto referent = referentNamed(kind);
        if (!referent) throw Refused("'" + kind + "': look up an item, class, skill or portrait");
        std::string why;
        // Converted to text first, so 45 and "45" are looked up alike and a name takes the same
        // path. It has to happen here, while the GIL is still held.
        const auto number = referentNumber(*referent, py::str(what).cast<std::string>(), why);
        if (!number) throw Refused(why);
        return rowsOf(tablesCalled(names), [&](const TableSide& side, std::vector<Row>& rows) {
            const Table& table = side.table();
            // One row for each use and not for each record: a record that names the item in two
            // fields gives two rows, which differ in the last column.
            for (const Use& use : usesOf(table, side.data, *referent, *number))
                rows.push_back({table.recordKey(use.index), table.name,
                                recordName(table, use.index), use.field});
        });
    }

private:
    std::vector<std::string> diffLines(const std::vector<const Table*>& chosen,
                                       const std::optional<std::string>& other) const {
        OpenImage image = openImage(m_path, m_home, OpenMode::Read);
        std::optional<OpenImage> second;
        // When both paths lead to the same file it is not opened a second time, and the image
        // already open serves as both sides.
        if (other && !platform::sameFile(m_path, *other))
            second = openImage(*other, m_home, OpenMode::Read);
        OpenImage& theOther = second ? *second : image;
        // The order of the names must match the order of the sides below: this image first against
        // another one, but the reference copies first when there is no other.
        const std::pair<std::string, std::string> sideNames =
            other ? std::pair{m_path, *other} : std::pair{m_path + " (reference copies)", m_path};
        std::vector<std::string> lines;
        for (const Table* table : chosen) {
            std::optional<std::pair<TableSide, TableSide>> sides;
            if (other) {
                sides = readSides(*table, readerOf(image), image.base, readerOf(theOther),
                                  theOther.base, m_home);
            } else {
                // The live side has to be read first because the reference copy is found from it.
                // They are then stored the other way round, so a change reads from the reference
                // to the live value.
                TableSide live = sideOf(*table, image, m_home);
                auto reference = readOtherCopy(live, readerOf(image), image.base, true);
                if (reference) sides.emplace(std::move(*reference), std::move(live));
            }
            if (!sides) throw Refused(kUnreadableImage);
            const TableDiff d = diffSides(sides->first, sides->second);
            // For each table the changed records come first, then the records found only on the
            // first side, then those found only on the second.
            for (const RecordChange& c : d.changes)
                lines.push_back(describe(sides->first.table(), c));
            for (const std::string& key : d.onlyInFirst)
                lines.push_back(describeOnly(sides->first.table(), key, sideNames.first));
            for (const std::string& key : d.onlyInSecond)
                lines.push_back(describeOnly(sides->second.table(), key, sideNames.second));
        }
        return lines;
    }

    // The rows `add` gives for each table of `chosen`, read now (without the GIL).
    template <class Add>
    std::vector<Row> rowsOf(const std::vector<const Table*>& chosen, Add&& add) const {
        // One opening serves all the chosen tables. Each side is a temporary that lives for a
        // single call of `add`, so `add` must copy what it wants to keep into the rows.
        return withoutGil([&] {
            OpenImage image = openImage(m_path, m_home, OpenMode::Read);
            std::vector<Row> rows;
            for (const Table* unbound : chosen) add(sideOf(*unbound, image, m_home), rows);
            return rows;
        });
    }

    std::string m_path, m_home;
};

}  // namespace

}  // namespace orvane::python

PYBIND11_MODULE(orvane, m) {
    using namespace orvane::python;
    namespace py = pybind11;
    m.doc() =
        "The tables of an Orvane disc image, for scripts.\n\n"
        "    img = orvane.Image(\"game.iso\")\n"
        "    sword = img.table(\"items\")[45]\n"
        "    with img.edit(\"swords +10%\") as e:\n"
        "        for r in e.table(\"items\"):\n"
        "            ...\n\n"
        "The same checks as orvane-cli: the image's size, each value's range and list, and the "
        "write rules of apply. An edit is one entry of the image's journal (undo() takes it "
        "back), written when its block ends without an exception; until then nothing is "
        "written.";
    m.attr("__version__") = ORVANE_VERSION;
    // Refused is registered first because bindTables needs the Python class made from it. From
    // here on a Refused thrown by a bound method reaches the script as orvane.Error.
    bindTables(m, py::register_exception<Refused>(m, "Error").ptr());
    // Derived from UserWarning, so Python's ordinary warning filters apply: a script can silence
    // it or turn it into an error.
    g_journalWarning = PyErr_NewExceptionWithDoc(
        "orvane.JournalWarning",
        "Damage to an image's journal: bytes that cannot be read, the edits there lost.",
        PyExc_UserWarning, nullptr);
    // The module takes a reference of its own, so deleting the attribute in Python does not
    // invalidate the global pointer.
    m.add_object("JournalWarning", py::handle(g_journalWarning));

    py::class_<HistoryEntry>(m, "HistoryEntry", "An edit of the image's journal.")
        .def_readonly("id", &HistoryEntry::id)
        .def_readonly("time", &HistoryEntry::time, "seconds since 1970")
        .def_readonly("operation", &HistoryEntry::operation)
        .def_readonly("state", &HistoryEntry::state,
                      "done, undone, rolled back, interrupted, interrupted, left as it was")
        .def_readonly("bytes", &HistoryEntry::bytes, "bytes written")
        .def("__repr__", [](const HistoryEntry& e) {
            return "<edit " + std::to_string(e.id) + " " + e.operation + " (" + e.state + ")>";
        });

    py::class_<ScriptEdit>(m, "Edit",
                           "One edit: the tables read through it take values, checked at once; "
                           "when the with block ends without an exception everything given is "
                           "written as one journal entry, else nothing is.")
        .def("table", &ScriptEdit::table, py::arg("name"),
             "the table NAME as the image holds it now, its records taking values")
        .def("changes", &ScriptEdit::changes,
             "what would be written: the lines of `orvane-cli apply --dry-run`, the last one the "
             "refusal the end of the block would meet, where it would meet one")
        .def(
            "__enter__", [](ScriptEdit& e) -> ScriptEdit& { return e; },
            py::return_value_policy::reference)
        .def("__exit__",
             [](ScriptEdit& e, const py::handle& type, const py::handle&, const py::handle&) {
                 // Python passes None as the type when the block ended normally. A refusal thrown
                 // by commit() comes out of the with statement itself.
                 if (type.is_none())
                     e.commit();
                 else
                     e.end();
                 // False tells Python not to swallow an exception raised in the block, so the
                 // script still sees it after the edit was dropped.
                 return false;
             });

    py::class_<Image>(m, "Image",
                      "A disc image, checked for its size as orvane-cli checks it. Nothing of it "
                      "stays open: each call opens it, reads or writes, and closes it again.")
        .def(py::init<const std::string&>(), py::arg("path"))
        .def_property_readonly("path", &Image::path)
        .def_property_readonly("home", &Image::home,
                               "the program directory: journals and name lists, as orvane-cli's")
        .def_property_readonly_static("tables",
                                      [](const py::object&) {
                                          // A static property is handed the class, which is not
                                          // used here: the names can be listed without opening an
                                          // image. The list is built anew for each access, so
                                          // changing it in a script has no effect on the module.
                                          std::vector<std::string> out;
                                          for (const auto* t : orvane::core::tables::allTables())
                                              out.push_back(t->name);
                                          return out;
                                      })
        .def("table", &Image::table, py::arg("name"),
             "the table NAME (classes, items, allies, growth, personal-weapons, enemies), read now")
        .def("edit", &Image::edit, py::arg("operation"), py::kw_only(),
             py::arg("no_new_errors") = false,
             "an edit named OPERATION in the journal, for a with block; with NO_NEW_ERRORS it "
             "writes nothing (orvane.Error) where it would bring in an error of check, as apply "
             "--no-new-errors")
        .def("diff", &Image::diff, py::arg("other") = py::none(), py::arg("tables") = py::none(),
             "what differs from the reference copies (or from the image OTHER): the lines of "
             "`orvane-cli diff`")
        .def("history", &Image::history, py::arg("all") = false,
             "the journal's edits, newest first (the newest 50 unless ALL); damage to the "
             "journal is warned of (orvane.JournalWarning), as orvane-cli history says it")
        .def(
            "undo", [](const Image& i, int n, bool force) { return i.undoOrRedo(n, force, false); },
            py::arg("n") = 1, py::arg("force") = false,
            "undoes the newest N edits; the operations undone")
        .def(
            "redo", [](const Image& i, int n, bool force) { return i.undoOrRedo(n, force, true); },
            py::arg("n") = 1, py::arg("force") = false,
            "makes N undone edits again; the operations redone")
        .def("find", &Image::find, py::arg("text"), py::arg("tables") = py::none(),
             "records whose name holds TEXT or whose key is TEXT: [key, table, name] each")
        .def("where_used", &Image::whereUsed, py::arg("kind"), py::arg("what"),
             py::arg("tables") = py::none(),
             "the records that use an item, class, skill or portrait (a number or a name): "
             "[key, table, name, field] each")
        .def("__repr__", [](const Image& i) { return "<orvane.Image " + i.path() + ">"; });

    m.def("_stubs", &stubText, "the type stubs of the module");
}
