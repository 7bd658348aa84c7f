#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::core::journal {

// A region of the image as one write left it: what it held before and what was written.
struct Region {
    std::uint64_t position = 0;  // absolute file position
    std::vector<std::uint8_t> before, after;
};

enum class Kind : std::uint8_t { Edit = 1, Undo = 2, Redo = 3 };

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
};

// The journal of one image: a file in `Journal/` of the program directory, named after the
// image's file name and a hash of its full path, so that two images never share one. The file
// records the image's path and size, then the entries, each with its checksum.
std::string journalPath(const std::string& programDir, const std::string& imagePath);

// Appends `entry` (its id is set to the next number) and forces it to the disk. False, with
// the reason in `error`, when the journal cannot be written.
bool append(const std::string& programDir, const std::string& imagePath, std::uint64_t imageSize,
            Entry& entry, std::string& error);

// Every entry of the image's journal; none when there is no journal. A last entry cut short
// (the program stopped while writing it) is left out. Without the bytes, the regions are left
// out too (a patch import holds megabytes): memory then stays small however long the journal.
std::vector<Entry> readAll(const std::string& programDir, const std::string& imagePath,
                           bool withBytes = true);

// One entry with its regions, by id; nothing when there is no such entry.
std::optional<Entry> readEntry(const std::string& programDir, const std::string& imagePath,
                               std::uint64_t id);

// The size of the image the journal was started for, as its header records it; nothing when
// there is no journal or its header cannot be read.
std::optional<std::uint64_t> journaledImageSize(const std::string& programDir, const std::string& imagePath);

// Empties the journal (removes its file). False when it existed and could not be removed.
bool clear(const std::string& programDir, const std::string& imagePath);

// What each edit is now: applied, undone (and whether it can still be redone).
struct EditState {
    const Entry* edit = nullptr;
    bool undone = false;
    bool redoable = false;
};
// The edits of `entries`, oldest first, with their state after every undo and redo; a new
// edit after an undo ends what can be redone. The states point into `entries`, which must
// outlive them.
std::vector<EditState> editStates(const std::vector<Entry>& entries);

}  // namespace orvane::core::journal
