/*
 * Rebuilds an earlier state of a disc image from its journal, leaving the image itself alone.
 * readTimeline looks up a point given as text and refuses it when what followed is not fully
 * known; layBack then lays the before bytes of the later entries into an Overlay, and
 * Overlay::read shows them over a source of the present bytes. overlayAt runs these steps in that
 * order and adds a check of the image size. KeptSource stands beside that path and caches reads,
 * so that several states can share them.
 */
#include "core/history/Timeline.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "core/platform/Files.h"
#include "core/platform/Process.h"

namespace orvane::core::history {

using journal::Entry;
using journal::Kind;
using journal::State;

// A lay that overlaps or just touches runs already there is merged with them into one, which keeps
// the runs apart from each other. With bytes 10-13 laid, four bytes laid at 12 leave one run of
// six bytes at 10, the last four of them new.
void Overlay::lay(std::uint64_t position, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const std::uint64_t end = position + bytes.size();
    std::uint64_t from = position, to = end;
    auto it = m_runs.upper_bound(position);
    if (it != m_runs.begin()) {
        const auto before = std::prev(it);
        if (before->first + before->second.size() >= position) it = before;
    }
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> met;
    while (it != m_runs.end() && it->first <= end) {
        from = std::min(from, it->first);
        to = std::max<std::uint64_t>(to, it->first + it->second.size());
        met.emplace_back(it->first, std::move(it->second));
        it = m_runs.erase(it);
    }
    std::vector<std::uint8_t> merged(static_cast<std::size_t>(to - from));
    for (const auto& [at, run] : met)
        std::copy(run.begin(), run.end(), merged.begin() + static_cast<std::ptrdiff_t>(at - from));
    // The new bytes go in after the old runs, which is what makes the later lay win. Gaps between
    // the old runs lie inside the new span, so no zero of the fresh buffer stays.
    std::copy(bytes.begin(), bytes.end(),
              merged.begin() + static_cast<std::ptrdiff_t>(position - from));
    m_runs.emplace(from, std::move(merged));
}

bool Overlay::read(const tables::ReadSource& under, std::uint64_t at,
                   std::span<std::uint8_t> out) const {
    if (!under(at, out)) return false;
    const std::uint64_t end = at + out.size();
    // The run before may start ahead of the span and still reach into it, so the walk begins one
    // back. One that ends short is skipped below: 5 bytes at 90 against a read at 100 give from
    // 100, to 95.
    auto it = m_runs.upper_bound(at);
    if (it != m_runs.begin()) --it;
    for (; it != m_runs.end() && it->first < end; ++it) {
        const std::uint64_t from = std::max(at, it->first);
        const std::uint64_t to = std::min<std::uint64_t>(end, it->first + it->second.size());
        if (from >= to) continue;
        std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(from - it->first),
                    static_cast<std::size_t>(to - from),
                    out.begin() + static_cast<std::ptrdiff_t>(from - at));
    }
    return true;
}

bool KeptSource::operator()(std::uint64_t at, std::span<std::uint8_t> out) {
    // Only the nearest run starting at or before the read is looked at, and it must hold the whole
    // span; a partial hit is read anew.
    auto it = m_kept.upper_bound(at);
    if (it != m_kept.begin()) {
        --it;
        if (it->first + it->second.size() >= at + out.size()) {
            std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(at - it->first),
                        out.size(), out.begin());
            return true;
        }
    }
    // A small read takes the 4 KiB around it, which costs the same transfer and serves the
    // records nearby (the entries described one after another often edit neighbours).
    constexpr std::uint64_t kBlock = 4096;
    const std::uint64_t from = at / kBlock * kBlock;
    const std::uint64_t to = (at + out.size() + kBlock - 1) / kBlock * kBlock;
    if (out.size() < kBlock * 4) {
        std::vector<std::uint8_t> block(static_cast<std::size_t>(to - from));
        // The widened read can fail where the asked one would not, as when the block runs past the
        // end of the source, so a failure falls through to the exact read below.
        if (m_read(from, block)) {
            std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at - from), out.size(),
                        out.begin());
            auto& kept = m_kept[from];
            if (kept.size() < block.size()) kept = std::move(block);
            return true;
        }
    }
    if (!m_read(at, out)) return false;
    auto& kept = m_kept[at];
    if (kept.size() < out.size()) kept.assign(out.begin(), out.end());
    return true;
}

// At most 18 digits fit in 64 bits, so std::stoull in readTimeline cannot go out of range; a
// longer string of digits counts as a name.
bool isEntryNumber(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> checkpointNameProblem(const std::string& name) {
    if (name.empty()) return "a checkpoint needs a name";
    if (isEntryNumber(name))
        return "\"" + name +
               "\" is a number, which names an entry: a checkpoint's name must not be one";
    if (name.size() > 200) return "a checkpoint's name may be 200 bytes long at most";
    for (const char c : name) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a checkpoint's name must not hold control characters (tabs, line ends)";
    }
    return std::nullopt;
}

std::span<const Entry> Timeline::since() const {
    if (!point) return {};
    // The index comes from pointer subtraction, so the point must lie in this object's own
    // entries; a copied Timeline would still point into the original's. For the newest entry the
    // span is empty.
    const auto at = static_cast<std::size_t>(point - history.entries.data()) + 1;
    return std::span(history.entries).subspan(at);
}

bool changedImage(const Entry& e) {
    return (e.kind == Kind::Edit || e.kind == Kind::Undo || e.kind == Kind::Redo) &&
           e.state == State::Done;
}

// Searches from the newest entry, so of several checkpoints with one name the latest is found.
const Entry* findCheckpoint(const std::vector<Entry>& entries, const std::string& name) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind == Kind::Checkpoint && it->operation == name) return &*it;
    }
    return nullptr;
}

Timeline readTimeline(const std::string& programDir, const std::string& imagePath,
                      const std::string& text) {
    Timeline t;
    const bool byNumber = isEntryNumber(text);
    // A number counts edits from the newest, 1, 2, …, as history numbers them.
    const std::uint64_t wanted = byNumber ? std::stoull(text) : 0;
    // The lambda below captures by value and cannot change its captures, so the count sits behind
    // a pointer, which copies of the lambda share.
    auto editsSeen = std::make_shared<std::uint64_t>(0);
    journal::Reach reach;
    reach.what = journal::Reach::For::Until;
    reach.until = [=](const Entry& e) {
        if (byNumber) return e.kind == Kind::Edit && ++*editsSeen >= wanted;
        return e.kind == Kind::Checkpoint && e.operation == text;
    };
    // The entries' bytes come along up to a bound, which the state at a point is laid from; any
    // beyond it are read back one at a time.
    constexpr std::size_t kKeptBytes = 16u << 20;
    t.history = journal::readNewest(programDir, imagePath, reach, kKeptBytes);
    const std::string named = pointName(text);
    if (!t.history.problem.empty()) {
        t.error = "the journal cannot be read (" + t.history.problem + ")";
        return t;
    }
    if (t.history.exists && (t.history.imagePath != platform::absolutePath(imagePath))) {
        t.error = "the journal was kept for the image at " + t.history.imagePath;
        return t;
    }
    // Counts edits alone, from the newest: with edit A, an undo, then edit B, number 2 is A.
    // Number 0 finds nothing and ends in the error below.
    if (byNumber) {
        std::uint64_t seen = 0;
        for (auto it = t.history.entries.rbegin(); it != t.history.entries.rend() && wanted > 0;
             ++it) {
            if (it->kind == Kind::Edit && ++seen == wanted) {
                t.point = &*it;
                break;
            }
        }
    } else {
        t.point = findCheckpoint(t.history.entries, text);
    }
    if (!t.point) {
        t.error =
            "no " + named + " in the journal" +
            (t.history.damaged.empty() ? "" : " (it may have been among its damaged entries)");
        return t;
    }
    for (const journal::Damage& d : t.history.damaged) {
        if (d.to > t.point->offset) {
            t.error = "the journal is damaged after " + named + " (bytes " +
                      std::to_string(d.from) + "-" + std::to_string(d.to) +
                      " cannot be read), so what was written since is not known: " + named +
                      " cannot be reached";
            return t;
        }
    }
    for (const Entry& e : t.since()) {
        if (e.state == State::LeftAsIs || e.state == State::Begun) {
            t.error = "\"" + e.operation + "\" (after " + named +
                      ") was interrupted and its bytes were changed since, so the state " + "at " +
                      named + " is not known";
            return t;
        }
    }
    return t;
}

// Going from newest to oldest puts the oldest before bytes on top, where they must be: if two
// edits took a byte from 1 to 2 to 3, 2 is laid first and 1 over it. On false the overlay may be
// half laid and must be dropped, as overlayAt does.
bool layBack(Overlay& overlay, journal::EntryReader& reader, std::span<const Entry> entries) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!changedImage(*it)) continue;
        // Entries read with their bytes are laid as they are; others are read back whole.
        if (it->regions.size() > 0 || it->bytesWritten == 0) {
            for (const journal::Region& r : it->regions) overlay.lay(r.position, r.before);
            continue;
        }
        const auto whole = reader.at(it->offset);
        if (!whole) return false;
        for (const journal::Region& r : whole->regions) overlay.lay(r.position, r.before);
    }
    return true;
}

}  // namespace orvane::core::history

namespace orvane::core::history {

std::string pointName(const std::string& point) {
    return isEntryNumber(point) ? "edit " + point : "checkpoint \"" + point + "\"";
}

std::string lastingName(const Entry& entry) {
    if (entry.kind == Kind::Checkpoint) return "checkpoint \"" + entry.operation + "\"";
    char time[32];
    const std::tm local = platform::localTime(static_cast<std::time_t>(entry.time));
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
    return "the state after \"" + entry.operation + "\" of " + time;
}

std::optional<Overlay> overlayAt(const std::string& programDir, const std::string& imagePath,
                                 std::uint64_t imageSize, const std::string& point,
                                 std::string& error, std::string* lasting) {
    const Timeline timeline = readTimeline(programDir, imagePath, point);
    if (!timeline) {
        error = timeline.error;
        return std::nullopt;
    }
    // Set before the remaining checks, so the caller may get a name here even when no overlay is
    // returned.
    if (lasting) *lasting = lastingName(*timeline.point);
    if (timeline.history.imageSize != imageSize) {
        error = "the journal was kept for an image of " +
                std::to_string(timeline.history.imageSize) + " bytes";
        return std::nullopt;
    }
    auto reader = journal::EntryReader::open(programDir, imagePath);
    Overlay then;
    if (!reader || !layBack(then, *reader, timeline.since())) {
        error = "the journal cannot be read back";
        return std::nullopt;
    }
    return then;
}

}  // namespace orvane::core::history
