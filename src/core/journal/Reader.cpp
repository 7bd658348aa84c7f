#include <algorithm>
#include <map>

#include "core/journal/Format.h"
#include "core/journal/Journal.h"
#include "core/journal/JournalFile.h"
#include "core/platform/Files.h"

namespace orvane::core::journal {

namespace fmt = format;

namespace {

// Adds the entry of one frame to `history`, in the journal's order: an edit, undo or redo as a
// line of its own, a mark as the state of the entry it names.
void addEntry(History& history, std::map<std::uint64_t, std::size_t>& byId,
              const fmt::Header& header, const fmt::Frame& frame, Entry&& e) {
    e.offset = frame.at;
    if (e.kind == Kind::Checkpoint) {
        // Writes nothing, so it cannot have been interrupted: its mark, if any, changes nothing.
        e.state = State::Done;
        history.entries.push_back(std::move(e));
        return;
    }
    if (e.kind == Kind::Edit || e.kind == Kind::Undo || e.kind == Kind::Redo) {
        const bool carried =
            header.version == fmt::kFirstVersion || frame.end() <= header.carriedOverEnd;
        e.state = carried ? State::Done : State::Begun;
        byId[e.id] = history.entries.size();
        history.entries.push_back(std::move(e));
        return;
    }
    const auto it = byId.find(e.target);
    if (it == byId.end()) return;
    history.entries[it->second].state = e.kind == Kind::Done         ? State::Done
                                        : e.kind == Kind::RolledBack ? State::RolledBack
                                                                     : State::LeftAsIs;
}

// Whether the entries read so far from the end of the journal, newest first, hold all that a
// reading needs.
class Reached {
public:
    explicit Reached(Reach reach) : m_reach(reach) {}

    void see(const Entry& e, bool carried) {
        if (e.kind == Kind::Done || e.kind == Kind::RolledBack || e.kind == Kind::LeftAsIs) {
            m_ends.emplace(e.target, e.kind);
            return;
        }
        if (m_reach.what == Reach::For::Until && m_reach.until(e)) m_enough = true;
        if (e.kind == Kind::Checkpoint) return;
        const auto end = m_ends.find(e.id);
        const bool done = carried || (end != m_ends.end() && end->second == Kind::Done);
        if (e.kind != Kind::Edit) {
            // The newest undo or redo that ended decides whether an edit stands; an undo since
            // the newest edit that ended leaves it to be redone.
            if (done && m_lastAction.emplace(e.target, e.kind).second && e.kind == Kind::Undo &&
                !m_passedNewestEdit)
                m_oldestRedoable = std::min(m_oldestRedoable.value_or(e.target), e.target);
            return;
        }
        switch (m_reach.what) {
            case Reach::For::Undo: {
                const auto action = m_lastAction.find(e.id);
                if (done && (action == m_lastAction.end() || action->second != Kind::Undo))
                    ++m_found;
                m_enough = m_found >= m_reach.count;
                break;
            }
            case Reach::For::Redo:
                if (done) m_passedNewestEdit = true;
                m_enough = m_passedNewestEdit && (!m_oldestRedoable || e.id <= *m_oldestRedoable);
                break;
            case Reach::For::Edits:
                m_enough = ++m_found >= m_reach.count;
                break;
            case Reach::For::Until:
                break;
        }
    }
    bool enough() const { return m_enough; }

private:
    Reach m_reach;
    std::map<std::uint64_t, Kind> m_ends;        // entry id → its mark
    std::map<std::uint64_t, Kind> m_lastAction;  // edit id → its newest undo or redo that ended
    std::optional<std::uint64_t> m_oldestRedoable;
    bool m_passedNewestEdit = false;
    int m_found = 0;
    bool m_enough = false;
};

}  // namespace

History readHistory(const std::string& programDir, const std::string& imagePath, bool withBytes) {
    History history;
    auto file = openToRead(programDir, imagePath, &history.lookedUpAs);
    if (!file) return history;
    fmt::Header header;
    const fmt::HeaderRead head = fmt::readHeader(*file, header);
    // An empty file is what a journal whose first write failed leaves: no journal.
    if (head == fmt::HeaderRead::Missing) return history;
    history.exists = true;
    if (head == fmt::HeaderRead::Damaged) {
        history.problem = "its header is damaged";
        return history;
    }
    history.imagePath = header.imagePath;
    history.imageSize = header.imageSize;
    const fmt::Layout layout = fmt::walk(*file, header.firstEntry, true);
    history.damaged = layout.damaged;
    std::map<std::uint64_t, std::size_t> byId;
    for (const fmt::Frame& f : layout.frames) {
        const auto payload = fmt::readPayload(*file, f);
        auto e = payload ? fmt::decodeEntry(*payload, withBytes) : std::nullopt;
        if (e) addEntry(history, byId, header, f, std::move(*e));
    }
    return history;
}

History readNewest(const std::string& programDir, const std::string& imagePath, Reach reach,
                   std::size_t keepBytes) {
    std::string lookedUpAs;
    auto file = openToRead(programDir, imagePath, &lookedUpAs);
    if (!file) {
        History none;
        none.lookedUpAs = std::move(lookedUpAs);
        return none;
    }
    fmt::Header header;
    const fmt::HeaderRead head = fmt::readHeader(*file, header);
    if (head != fmt::HeaderRead::Ours || header.version != fmt::kVersion)
        return readHistory(programDir, imagePath, false);
    History history;
    history.exists = true;
    history.imagePath = header.imagePath;
    history.imageSize = header.imageSize;
    history.lookedUpAs = std::move(lookedUpAs);
    std::vector<std::pair<fmt::Frame, Entry>> newestFirst;
    Reached reached(reach);
    std::uint64_t end = file->size().value_or(0);
    std::string payload;
    while (end > header.firstEntry && !reached.enough()) {
        const auto frame = fmt::frameEndingAt(*file, end, header.firstEntry, &payload);
        const bool keep = frame && payload.size() <= keepBytes;
        if (keep) keepBytes -= payload.size();
        auto e = frame ? fmt::decodeEntry(payload, keep) : std::nullopt;
        // A frame cut short or damaged: the whole journal is read, which tells the one from the
        // other and names the damage.
        if (!e) return readHistory(programDir, imagePath, false);
        // Numbers fall from the end back; one that does not is an older entry found again,
        // which the whole reading names as damage.
        if (!newestFirst.empty() && e->id >= newestFirst.back().second.id)
            return readHistory(programDir, imagePath, false);
        reached.see(*e, frame->end() <= header.carriedOverEnd);
        newestFirst.emplace_back(*frame, std::move(*e));
        end = frame->at;
    }
    // A few frames further back must be older still: a run of older frames found again at the
    // end is not taken for the newest edits.
    if (!newestFirst.empty() &&
        !fmt::numbersFall(*file, end, header.firstEntry, newestFirst.back().second.id,
                          fmt::kNumbersChecked))
        return readHistory(programDir, imagePath, false);
    history.complete = end <= header.firstEntry;
    std::map<std::uint64_t, std::size_t> byId;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        addEntry(history, byId, header, it->first, std::move(it->second));
    return history;
}

std::vector<Entry> readAll(const std::string& programDir, const std::string& imagePath,
                           bool withBytes) {
    return readHistory(programDir, imagePath, withBytes).entries;
}

std::optional<EntryReader> EntryReader::open(const std::string& programDir,
                                             const std::string& imagePath) {
    auto file = openToRead(programDir, imagePath);
    if (!file) return std::nullopt;
    return EntryReader(std::move(*file));
}

std::optional<Entry> EntryReader::at(std::uint64_t offset) {
    unsigned char length[4];
    if (!m_file.readExactly(offset, length, 4)) return std::nullopt;
    const fmt::Frame frame{offset, fmt::get32(length)};
    if (frame.length > fmt::kLargestEntry) return std::nullopt;
    const auto payload = fmt::readPayload(m_file, frame);
    if (!payload) return std::nullopt;
    auto e = fmt::decodeEntry(*payload, true);
    if (e) e->offset = offset;
    return e;
}

std::optional<Entry> readEntryAt(const std::string& programDir, const std::string& imagePath,
                                 std::uint64_t offset) {
    auto reader = EntryReader::open(programDir, imagePath);
    if (!reader) return std::nullopt;
    return reader->at(offset);
}

bool mayBeInterrupted(const std::string& programDir, const std::string& imagePath) {
    auto file = openToRead(programDir, imagePath);
    if (!file) return false;
    fmt::Header header;
    const fmt::HeaderRead head = fmt::readHeader(*file, header);
    // A first-version journal knew no interrupted entries; a damaged one is left to the next
    // edit, which sets it aside.
    if (head != fmt::HeaderRead::Ours || header.version == fmt::kFirstVersion) return false;
    const std::uint64_t size = file->size().value_or(0);
    if (size <= header.firstEntry || size <= header.carriedOverEnd) return false;
    // The last frame is a mark (small) when every entry ended; anything else is looked into.
    unsigned char tail[4];
    if (!file->readExactly(size - 4, tail, 4)) return true;
    const std::uint32_t length = fmt::get32(tail);
    if (length > 4096 || size - header.firstEntry < 12ull + length) return true;
    const fmt::Frame frame{size - 12 - length, length};
    const auto payload = fmt::readPayload(*file, frame);
    if (!payload) return true;
    const auto kind = static_cast<Kind>((*payload)[8]);
    return kind == Kind::Edit || kind == Kind::Undo || kind == Kind::Redo;
}

std::vector<EditState> editStates(const std::vector<Entry>& entries) {
    std::vector<EditState> states;
    std::map<std::uint64_t, std::size_t> byId;
    for (const Entry& e : entries) {
        if (e.kind == Kind::Edit) {
            // A new edit ends what can be redone; one taken back never happened.
            if (e.state == State::Done)
                for (EditState& s : states) s.redoable = false;
            byId[e.id] = states.size();
            states.push_back({&e, false, false});
            continue;
        }
        if (e.state != State::Done) continue;  // an undo or redo that never ended changed nothing
        const auto it = byId.find(e.target);
        if (it == byId.end()) continue;
        EditState& s = states[it->second];
        s.undone = e.kind == Kind::Undo;
        s.redoable = s.undone;
    }
    return states;
}

}  // namespace orvane::core::journal
