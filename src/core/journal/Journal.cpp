#include "core/journal/Journal.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "core/journal/Format.h"
#include "core/platform/Files.h"

namespace orvane::core::journal {

namespace {

using platform::File;
namespace fmt = format;

std::string absolute(const std::string& path) { return platform::absolutePath(path); }

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// The journal is the program's own file: never opened through a link (whose target would be
// truncated and written), never a pipe or a device (which could hang every read).
platform::OpenOptions journalOptions() {
    platform::OpenOptions options;
    options.regularOnly = true;
    options.noFollow = true;
    return options;
}

std::string directoryOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Keeps an unusable journal under a new name beside it; the name, or empty when it could not
// be moved.
std::string setAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".damaged-" + std::to_string(n);
        if (platform::inspect(aside).failure != platform::Failure::Missing) continue;
        if (!platform::replaceFile(path, aside)) return {};
        platform::syncDirectory(directoryOf(path));
        return aside;
    }
    return {};
}

// Puts a new journal in the place of `path`: written whole by `fill` under another name, forced
// to the disk, then renamed into place in one step, so that a crash leaves the old file or the
// new one, never a part of either.
bool replaceJournal(const std::string& path, const std::function<bool(File&)>& fill,
                    std::string& error, File* closeFirst = nullptr) {
    const std::string next = path + ".new";
    platform::OpenOptions options = journalOptions();
    options.access = platform::Access::Write;
    options.disposition = platform::Disposition::Replace;
    auto out = File::open(next, options, nullptr, &error);
    if (!out) return false;
    bool ok = fill(*out) && out->sync();
    if (!ok) error = out->error().empty() ? "cannot read the journal" : out->error();
    ok = out->close() && ok;
    // A file still open cannot be replaced everywhere (Windows).
    if (closeFirst) closeFirst->close();
    if (ok && !platform::replaceFile(next, path)) {
        ok = false;
        error = "cannot replace " + path;
    }
    if (!ok) {
        platform::removeFile(next);
        return false;
    }
    platform::syncDirectory(directoryOf(path));
    return true;
}

// A new journal: its header alone.
bool startJournal(const std::string& path, const fmt::Header& header, std::string& error) {
    const std::string bytes = fmt::encodeHeader(header);
    return replaceJournal(
        path, [&bytes](File& out) { return out.writeAt(0, bytes.data(), bytes.size()); }, error);
}

// A first-version journal in the current form, its entries (up to `end`) carried over as done;
// `old` is closed on the way.
bool carryOver(const std::string& path, File& old, const fmt::Header& header, std::uint64_t end,
               std::string& error) {
    fmt::Header h = header;
    h.carriedOverEnd = fmt::encodeHeader(h).size() + (end - header.firstEntry);
    const std::string bytes = fmt::encodeHeader(h);
    return replaceJournal(
        path,
        [&](File& out) {
            bool ok = out.writeAt(0, bytes.data(), bytes.size());
            std::string chunk;
            for (std::uint64_t at = header.firstEntry; ok && at < end; at += chunk.size()) {
                chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end - at, 1u << 20)));
                ok = old.readExactly(at, chunk.data(), chunk.size()) &&
                     out.writeAt(bytes.size() + (at - header.firstEntry), chunk.data(),
                                 chunk.size());
            }
            return ok;
        },
        error, &old);
}

std::optional<File> openToRead(const std::string& programDir, const std::string& imagePath) {
    return File::open(journalPath(programDir, imagePath), journalOptions());
}

}  // namespace

std::string journalPath(const std::string& programDir, const std::string& imagePath) {
    const std::string full = absolute(imagePath);
    const std::size_t slash = platform::lastSeparator(full);
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    for (char& c : name) {
        if (c == ' ' || c == '\\' || c == ':') c = '_';
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(full)));
    const std::string dir = (programDir.empty() ? std::string(".") : programDir) + "/Journal";
    return dir + "/" + name + "-" + hash + ".journal";
}

std::optional<Writer> Writer::open(const std::string& programDir, const std::string& imagePath,
                                   std::uint64_t imageSize, std::string& error,
                                   std::string& notice) {
    const std::string path = journalPath(programDir, imagePath);
    const std::string full = absolute(imagePath);
    std::string message;
    if (!platform::makeDirectory(directoryOf(path), &message)) {
        error = "Journal: " + message;
        return std::nullopt;
    }
    platform::OpenOptions options = journalOptions();
    options.access = platform::Access::ReadWrite;
    options.disposition = platform::Disposition::OpenOrCreate;
    for (int attempt = 0; attempt < 3; ++attempt) {
        platform::Failure why = platform::Failure::None;
        auto file = File::open(path, options, &why, &message);
        if (!file) {
            error =
                why == platform::Failure::NotRegular
                    ? "Journal: " + path +
                          " is not a regular file (a link, a pipe or a device); nothing was changed"
                    : "Journal: " + message;
            return std::nullopt;
        }
        fmt::Header header;
        const fmt::HeaderRead head = fmt::readHeader(*file, header);
        if (head == fmt::HeaderRead::Missing) {
            // A new journal is made whole under another name and put in place in one step: a
            // crash while writing its header leaves no journal, not a damaged one.
            header = {};
            header.imagePath = full;
            header.imageSize = imageSize;
            file.reset();
            if (!startJournal(path, header, message)) {
                error = "Journal: " + message;
                return std::nullopt;
            }
            continue;
        }
        const bool forThisImage = header.imagePath == full && header.imageSize == imageSize;
        if (head == fmt::HeaderRead::Ours && header.version == fmt::kVersion && forThisImage) {
            // The usual case costs the same however long the journal: its last frame, checked
            // whole (a mark, a few dozen bytes), says where the next one goes and its number.
            // Anything else (a frame cut short by a crash, damage at the end) is looked into
            // below, frame by frame.
            const std::uint64_t size = file->size().value_or(0);
            if (size == header.firstEntry) return Writer(std::move(*file), size, 0);
            // The last few frames' numbers must rise, or the next number would be one used
            // before (an older run of frames found again at the end).
            const auto last = fmt::frameEndingAt(*file, size, header.firstEntry);
            const std::uint64_t lastId = last ? fmt::idOf(*file, *last) : 0;
            if (last &&
                fmt::numbersFall(*file, last->at, header.firstEntry, lastId, fmt::kNumbersChecked))
                return Writer(std::move(*file), size, lastId);
        }
        std::string why2;
        fmt::Layout layout;
        if (head == fmt::HeaderRead::Damaged) {
            why2 = "its header is damaged";
        } else {
            // Every entry is checked: none is appended after one that cannot be read.
            layout = fmt::walk(*file, header.firstEntry, true);
            if (!layout.damaged.empty())
                why2 = "it is damaged";
            else if (!forThisImage)
                why2 = "it was kept for an image of " + std::to_string(header.imageSize) +
                       " bytes at " + header.imagePath;
        }
        if (why2.empty() && header.version == fmt::kFirstVersion) {
            if (!carryOver(path, *file, header, layout.end, message)) {
                error = "Journal: " + message;
                return std::nullopt;
            }
            continue;  // open the journal in its new form
        }
        if (why2.empty()) {
            const std::uint64_t lastId =
                layout.frames.empty() ? 0 : fmt::idOf(*file, layout.frames.back());
            // The rest of an entry the program never finished writing goes with the next one.
            if (layout.cutShort && !file->resize(layout.end)) {
                error = "Journal: " + file->error();
                return std::nullopt;
            }
            return Writer(std::move(*file), layout.end, lastId);
        }
        file.reset();
        const std::string aside = setAside(path);
        if (aside.empty()) {
            error = "Journal: " + path + " cannot be used (" + why2 +
                    ") nor renamed aside; nothing was changed";
            return std::nullopt;
        }
        notice = "the journal " + path + " could not be used (" + why2 + "); it was kept as " +
                 aside +
                 " and a new journal was started: earlier edits can no longer be undone here";
    }
    error = "Journal: " + path + " keeps changing";
    return std::nullopt;
}

bool Writer::append(Entry& entry, bool sync) {
    entry.id = m_lastId + 1;
    const std::uint64_t bytes = fmt::frameSize(entry);
    if (bytes - 12 > fmt::kLargestEntry) {
        m_error = "an entry of " + std::to_string(bytes) + " bytes is larger than a journal takes";
        return false;
    }
    const bool ok = fmt::writeFrame(m_file, m_end, entry) && (!sync || m_file.sync());
    if (!ok) {
        m_error = m_file.error();
        takeBack(bytes);
        return false;
    }
    m_end += bytes;
    m_lastId = entry.id;
    return true;
}

void Writer::takeBack(std::uint64_t bytes) {
    // Whatever reached the file must not be read as an entry (a failed sync may have left it
    // whole in the system's cache), and the journal must stay as it was: every earlier edit
    // can still be undone. Cut back to the old end; should a crash come before that reaches the
    // disk, the entry found there never touched the image and is rolled back as an interrupted
    // one, which puts back the bytes the image holds anyway.
    if (m_file.resize(m_end)) {
        m_file.sync();
        return;
    }
    // Failing that, the frame is made to read as what a crash leaves, a last entry cut short,
    // which the next append drops: its leading length reaching past the file's end, its
    // trailing one spoiled. Never a byte past the end, which would leave a gap that reads as
    // damage.
    const std::uint64_t size = m_file.size().value_or(0);
    if (size < m_end + bytes) return;  // cut short already
    unsigned char length[4];
    for (int i = 0; i < 4; ++i)
        length[i] = static_cast<unsigned char>(fmt::kLargestEntry >> (8 * i));
    const unsigned char zero[4] = {};
    m_file.writeAt(m_end + bytes - 4, zero, 4);
    m_file.writeAt(m_end, length, 4);
    m_file.sync();
}

bool Writer::mark(std::uint64_t id, Kind how, bool sync) {
    Entry mark;
    mark.kind = how;
    mark.time = 0;
    mark.target = id;
    return append(mark, sync);
}

bool Writer::close() {
    if (m_file.close()) return true;
    m_error = m_file.error();
    return false;
}

bool append(const std::string& programDir, const std::string& imagePath, std::uint64_t imageSize,
            Entry& entry, std::string& error) {
    std::string notice;
    auto writer = Writer::open(programDir, imagePath, imageSize, error, notice);
    if (!writer) return false;
    bool ok = writer->append(entry, true) && writer->mark(entry.id, Kind::Done, true);
    ok = writer->close() && ok;
    if (!ok) error = "Journal: " + writer->error();
    return ok;
}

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
    auto file = openToRead(programDir, imagePath);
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
    auto file = openToRead(programDir, imagePath);
    if (!file) return {};
    fmt::Header header;
    const fmt::HeaderRead head = fmt::readHeader(*file, header);
    if (head != fmt::HeaderRead::Ours || header.version != fmt::kVersion)
        return readHistory(programDir, imagePath, false);
    History history;
    history.exists = true;
    history.imagePath = header.imagePath;
    history.imageSize = header.imageSize;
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

std::optional<Entry> readEntry(const std::string& programDir, const std::string& imagePath,
                               std::uint64_t id) {
    const History history = readHistory(programDir, imagePath, false);
    for (const Entry& e : history.entries) {
        if (e.id != id) continue;
        auto whole = readEntryAt(programDir, imagePath, e.offset);
        if (whole) whole->state = e.state;
        return whole;
    }
    return std::nullopt;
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

bool clear(const std::string& programDir, const std::string& imagePath) {
    const std::string path = journalPath(programDir, imagePath);
    return platform::removeFile(path);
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
