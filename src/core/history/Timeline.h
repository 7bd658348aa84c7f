#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/journal/Journal.h"
#include "core/tables/Compare.h"

// The image as it was at an earlier point of its journal: what `diff --since`, `revert`,
// `undo --to` and bisecting stand on. A point is a checkpoint (by name) or an entry (by number);
// the state there is the image now with the before bytes of every entry that changed it since
// laid back over it, newest first.
namespace orvane::core::history {

// Bytes laid over a source, later lays winning where they meet.
class Overlay {
public:
    void lay(std::uint64_t position, std::span<const std::uint8_t> bytes);
    // Reads from `under` with the laid bytes over it; false when `under` came up short.
    bool read(const tables::ReadSource& under, std::uint64_t at, std::span<std::uint8_t> out) const;
    // The runs laid, by position (never overlapping, never touching).
    const std::map<std::uint64_t, std::vector<std::uint8_t>>& runs() const { return m_runs; }

private:
    std::map<std::uint64_t, std::vector<std::uint8_t>> m_runs;
};

// A source that keeps every run it read: many states of one image read the image's bytes once.
class KeptSource {
public:
    explicit KeptSource(tables::ReadSource read) : m_read(std::move(read)) {}
    bool operator()(std::uint64_t at, std::span<std::uint8_t> out);
    tables::ReadSource source() {
        return [this](std::uint64_t at, std::span<std::uint8_t> out) { return (*this)(at, out); };
    }

private:
    tables::ReadSource m_read;
    std::map<std::uint64_t, std::vector<std::uint8_t>> m_kept;
};

// Whether `text` is an edit's number rather than a checkpoint's name.
bool isEntryNumber(const std::string& text);
// Why `name` cannot name a checkpoint (empty, a number, control characters, too long); nothing
// when it can.
std::optional<std::string> checkpointNameProblem(const std::string& name);

// The entries of the journal from a point to its end, as far as they can be read.
struct Timeline {
    journal::History history;  // the point's entry and every entry after it, oldest first
    const journal::Entry* point = nullptr;  // into history.entries
    std::string error;  // why the point cannot be found or the state there cannot be known
    explicit operator bool() const { return point != nullptr && error.empty(); }
    // The entries after the point, oldest first.
    std::span<const journal::Entry> since() const;
};
// The point `text` names (a checkpoint's name, or an edit's number as history numbers them, 1 the
// newest: the state right after it) and what followed it. `error` says why the state there cannot
// be known: the point is not in the journal, damaged entries follow it (the fence), or an entry
// after it was interrupted and left as it was (its bytes are not known).
Timeline readTimeline(const std::string& programDir, const std::string& imagePath,
                      const std::string& text);

// The before bytes of the entries of `entries` that changed the image, newest first, laid over
// `overlay`: with the image now under it, the image as it was before the oldest of them. False
// (the journal could not be read) when an entry's bytes cannot be read back.
bool layBack(Overlay& overlay, journal::EntryReader& reader,
             std::span<const journal::Entry> entries);

// The image as it was at `point`, as bytes to lay over the image now (of `imageSize` bytes, as
// the journal must have been kept for); nothing, with the reason in `error`, where the journal
// cannot tell (see readTimeline) or cannot be read back.
// `lasting`, where given, gets the point's lastingName.
std::optional<Overlay> overlayAt(const std::string& programDir, const std::string& imagePath,
                                 std::uint64_t imageSize, const std::string& point,
                                 std::string& error, std::string* lasting = nullptr);

// A point in words: "checkpoint \"v1\"", "entry 12".
std::string pointName(const std::string& point);
// The point at `entry` in words that stay true as entries are added (an edit's number does not):
// "checkpoint \"v1\"", "the state after \"apply items.tsv: 3 items\" of 2027-01-03 01:47:29".
std::string lastingName(const journal::Entry& entry);

// Whether the entry changed the image (an edit, undo or redo that ended done).
bool changedImage(const journal::Entry& entry);

// The checkpoint entry named `name` among `entries`; nothing when there is none.
const journal::Entry* findCheckpoint(const std::vector<journal::Entry>& entries,
                                     const std::string& name);

}  // namespace orvane::core::history
