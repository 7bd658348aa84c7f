#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/history/Timeline.h"
#include "core/journal/Journal.h"
#include "core/tables/Compare.h"

// What journal entries changed, by field: the words of `diff` for the image before and after
// each entry.
namespace orvane::core::history {

// One record an entry changed.
struct RecordLine {
    std::string table, key, name;
    std::string label;  // what tells the record apart for people (an enemy's chapter); or empty
    std::vector<tables::FieldChange> fields;
    bool otherBytes = false;
    std::string onlyIn;  // "before" or "after" for a unit found on one side only
    std::string text;    // as diff says it: "items 45 カトラス: base_attack 7 → 12"
    std::string head;  // the record, as `text` begins: "items 45 カトラス:"; empty with onlyIn
};

// Whether a run of `length` bytes at absolute `position` meets the live records of `table`
// (found in the image: the runs they are found in) in an image whose game data begins at `base`.
// `table` is one of allTables(): the runs of its records at fixed places are worked out once.
bool touches(const tables::Table& table, std::uint64_t base, std::uint64_t position,
             std::uint64_t length);

// The tables whose live records the runs of `touched` meet.
std::vector<const tables::Table*> touchedTables(
    std::uint64_t base, const std::map<std::uint64_t, std::vector<std::uint8_t>>& touched);

// What differs, by field, between two states of one image (before, after), in the tables whose
// live records the runs of `touched` meet; nothing when a state cannot be read.
std::optional<std::vector<RecordLine>> describeChange(
    const tables::ReadSource& before, const tables::ReadSource& after, std::uint64_t base,
    const std::string& programDir,
    const std::map<std::uint64_t, std::vector<std::uint8_t>>& touched);

// Describes entries one after another, newest first, from the image as it is now: each entry
// is compared between the image with its before bytes and every newer entry's laid back, and
// the same without its own.
class Describer {
public:
    // `image` reads the image (absolute positions); the journal of `imagePath` is opened only
    // when an entry comes without its bytes.
    Describer(tables::ReadSource image, std::uint64_t base, std::string programDir,
              std::string imagePath);
    // The records `entry` changed (none for an entry that changed nothing: a checkpoint, one
    // rolled back); nothing when the entry or the image cannot be read. Entries must come
    // newest first, each once.
    std::optional<std::vector<RecordLine>> next(const journal::Entry& entry);
    // Takes `entry` in its turn without describing it (an edit too large to list); false when
    // its bytes cannot be read back (then no older entry can be described either).
    bool pass(const journal::Entry& entry);

private:
    // The entry's before bytes; nothing when they, or a newer entry's, cannot be read back.
    std::optional<Overlay> ownBefore(const journal::Entry& entry);
    bool m_lost = false;
    KeptSource m_image;
    std::uint64_t m_base;
    std::string m_programDir, m_imagePath;
    std::optional<journal::EntryReader> m_reader;
    Overlay m_after;  // the image as it was right after the entry described next
};

}  // namespace orvane::core::history

namespace orvane::core::history {

// How many bytes of the newest entries' regions a history by field takes along as it reads the
// journal's end (readNewest's keepBytes): they are read there anyway, and describing them then
// reads no entry twice. Older or larger entries are read back one at a time.
inline constexpr std::size_t kKeptForDescribing = 8 * 1024 * 1024;

// What each of `entries` (the newest of the journal, oldest first, as readNewest or
// readHistory gives them; those that come with their bytes are not read again) changed, one list
// for each entry; nothing for an entry that could not be read back (nor for the older ones,
// which are compared with the image as it was before it). Reads the image (opened for
// reading, under its locks) and the journal (`history` is read for `imagePath`: the full path
// the journal was looked up by is the one checked against it); nothing at all, with the reason in
// `error`, when the image cannot be opened or is not the one the journal was kept for. An entry
// that wrote more than `largest` bytes (a patch import writes megabytes) is not described where
// `passedOver` is given (marked there), only read back so that the older ones are compared with the
// image as it was before it.
std::optional<std::vector<std::optional<std::vector<RecordLine>>>> describeEntries(
    const std::string& imagePath, const std::string& programDir, const journal::History& history,
    std::string& error, std::size_t largest = SIZE_MAX, std::vector<bool>* passedOver = nullptr);

// The words for each run of damaged bytes of a journal of `journalSize` bytes, as `history`
// says them ("damaged: bytes 120-300 of the journal cannot be read after \"a\", before \"b\"; …"):
// named by the edits on either side, and with what the damage means for the next edit or for
// undo and redo.
std::vector<std::string> describeDamage(const journal::History& history, std::uint64_t journalSize);

}  // namespace orvane::core::history
