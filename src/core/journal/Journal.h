#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/Files.h"

namespace orvane::core::journal {

// A region of the image as one write left it: what it held before and what was written.
struct Region {
    std::uint64_t position = 0;  // absolute file position
    std::vector<std::uint8_t> before, after;
};

// Edits, undos and redos carry bytes. The other kinds mark how one of them ended: each is
// journaled before the image is touched ("begun"), and a mark follows once the image holds
// its bytes, or once they were taken back after a failure or an interruption. One left as it
// was had its regions changed by something else before it could be taken back. A checkpoint
// writes nothing: it names the state the image is in when it is made (its operation is the
// name), and counts as done.
enum class Kind : std::uint8_t {
    Edit = 1,
    Undo = 2,
    Redo = 3,
    Done = 4,
    RolledBack = 5,
    LeftAsIs = 6,
    Checkpoint = 7
};

enum class State : std::uint8_t { Begun, Done, RolledBack, LeftAsIs };

// One user operation, however many regions it wrote; undo and redo are entries too, naming
// the edit they took back or made again.
struct Entry {
    std::uint64_t id = 0;  // 1, 2, … in the order written
    Kind kind = Kind::Edit;
    std::int64_t time = 0;  // seconds since 1970
    std::string operation;  // in words: "职业能力修改: class 12", "patch import OrvanePatch.dat"
    std::uint64_t target = 0;      // undo and redo: the edit's id
    std::vector<Region> regions;   // empty when read without the bytes
    std::size_t bytesWritten = 0;  // over all regions
    std::uint64_t offset = 0;      // where the entry lies in the journal file
    State state = State::Done;     // as its mark says; Begun when it has none
};

// Bytes of a journal file that cannot be read (damaged): entries there are lost.
struct Damage {
    std::uint64_t from = 0, to = 0;
};

// The journal of one image: a file in `Journal/` of the program directory, named after the
// image's file name and a hash of its full path, so that two images never share one. The file
// records the image's path and size, then the entries, each with its checksum.
std::string journalPath(const std::string& programDir, const std::string& imagePath);

// The journal of one image opened for appending. A journal that cannot be read as a whole
// (its header or the framing of its entries damaged) or that was kept for another image (a
// different path or size) is never appended to: it is renamed aside, kept for the user, and a
// new one is started, so that no edit is ever written where it could not be read back.
class Writer {
public:
    // Nothing, with the reason in `error`, when the journal cannot be opened or started;
    // `notice` says when a journal was set aside, and where it was kept.
    static std::optional<Writer> open(const std::string& programDir, const std::string& imagePath,
                                      std::uint64_t imageSize, std::string& error,
                                      std::string& notice);
    // Appends `entry` (its id is set to the next number); `sync` forces it to the disk. A write
    // or sync that fails takes the entry out again as far as it can.
    bool append(Entry& entry, bool sync);
    // Appends the mark that says how the entry `id` ended (Done, RolledBack or LeftAsIs).
    bool mark(std::uint64_t id, Kind how, bool sync);
    bool close();
    const std::string& error() const { return m_error; }

private:
    Writer(platform::File file, std::uint64_t end, std::uint64_t lastId)
        : m_file(std::move(file)), m_end(end), m_lastId(lastId) {}
    // Takes a failed append of `bytes` out of the file again.
    void takeBack(std::uint64_t bytes);
    platform::File m_file;
    std::uint64_t m_end = 0;
    std::uint64_t m_lastId = 0;
    std::string m_error;
};

// Appends `entry`, done, and forces it to the disk: a Writer for one entry.
bool append(const std::string& programDir, const std::string& imagePath, std::uint64_t imageSize,
            Entry& entry, std::string& error);

// What the journal of an image holds, every entry checked.
struct History {
    bool exists = false;
    std::string problem;    // why the journal cannot be used at all (its header); empty when it can
    std::string imagePath;  // the image it was kept for, as its header says
    std::uint64_t imageSize = 0;
    std::string lookedUpAs;       // the image's full path, as the journal was looked up by it
    std::vector<Entry> entries;   // edits, undos and redos, oldest first; marks fold into states
    std::vector<Damage> damaged;  // bytes that cannot be read; the entries there are lost
    bool complete = true;         // false when only the newest entries were read
};

// The journal of the image; an empty history when there is none. A last entry cut short (the
// program stopped while writing it) is left out; entries written after damage are still read.
// Without the bytes, the regions are left out too (a patch import holds megabytes): memory then
// stays small however long the journal.
History readHistory(const std::string& programDir, const std::string& imagePath,
                    bool withBytes = false);

// How far back from its end a reading of the journal goes: until it holds the newest `count`
// edits still in force (Undo), the oldest `count` edits that can be redone (Redo), the newest
// `count` edits whatever their state (Edits), or back to the newest entry that `until` accepts
// (Until).
struct Reach {
    enum class For { Undo, Redo, Edits, Until };
    For what = For::Edits;
    int count = 1;
    std::function<bool(const Entry&)> until{};
};

// The newest entries of the journal, oldest first, read from its end until `reach` is met, each
// frame checked whole: what undo, redo and the history need costs the same however long the
// journal has grown. The states of the entries read are exact (every entry after them is read
// too); `complete` says whether the first entry was reached. A frame that cannot be read on the
// way (cut short by a crash, or damaged) makes it read the whole journal as readHistory does.
// The regions of the newest entries come along while they hold no more than `keepBytes` bytes
// (what changed since a point needs them all, and they are read anyway); the older ones are read
// without, as is everything when the whole journal has to be read.
History readNewest(const std::string& programDir, const std::string& imagePath, Reach reach,
                   std::size_t keepBytes = 0);

// The entries of readHistory.
std::vector<Entry> readAll(const std::string& programDir, const std::string& imagePath,
                           bool withBytes = true);

// One entry with its regions, by its place in the journal; nothing when there is none there.
std::optional<Entry> readEntryAt(const std::string& programDir, const std::string& imagePath,
                                 std::uint64_t offset);

// Entries with their regions, read by their place from one opening of the journal: for
// reading many (what changed since a checkpoint) without opening the file for each.
class EntryReader {
public:
    // Nothing when there is no journal to read.
    static std::optional<EntryReader> open(const std::string& programDir,
                                           const std::string& imagePath);
    // The entry at `offset`, checked whole; nothing when it cannot be read there.
    std::optional<Entry> at(std::uint64_t offset);

private:
    explicit EntryReader(platform::File file) : m_file(std::move(file)) {}
    platform::File m_file;
};

// Whether the last entry of the journal may be one whose operation never ended: cheap, from
// the end of the file. False when there is no journal.
bool mayBeInterrupted(const std::string& programDir, const std::string& imagePath);

// Empties the journal (removes its file). False when it existed and could not be removed.
bool clear(const std::string& programDir, const std::string& imagePath);

// What each edit is now: applied, undone (and whether it can still be redone). An edit that
// never ended (rolled back, or interrupted) is neither applied nor undoable.
struct EditState {
    const Entry* edit = nullptr;
    bool undone = false;
    bool redoable = false;
    bool applied() const { return edit->state == State::Done && !undone; }
};
// The edits of `entries`, oldest first, with their state after every undo and redo that ended;
// a new edit after an undo ends what can be redone. The states point into `entries`, which must
// outlive them.
std::vector<EditState> editStates(const std::vector<Entry>& entries);

}  // namespace orvane::core::journal
