#include "core/history/Described.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"
#include "core/platform/Files.h"
#include "core/tables/TableOps.h"

namespace orvane::core::history {

using namespace orvane::core::tables;

namespace {

// The runs of every record of a table at fixed places that is not back to back, by offset
// (relative to the game data), with the record each belongs to: worked out once, since they
// follow from the program's tables alone, and searched for each entry described.
struct RecordRun {
    std::uint64_t offset, end;
    int record;
};
struct RecordRuns {
    std::vector<RecordRun> runs;  // by offset
    std::uint64_t longest = 0;
};
const RecordRuns& recordRuns(const Table& table) {
    static std::mutex lock;
    static std::map<const Table*, RecordRuns> known;
    const std::lock_guard hold(lock);
    auto [it, added] = known.try_emplace(&table);
    if (added) {
        RecordRuns& all = it->second;
        for (int i = 0; i < table.count; ++i) {
            for (const tables::Region& r : table.regions(i)) {
                all.runs.push_back({r.offset, r.offset + r.length, i});
                all.longest = std::max<std::uint64_t>(all.longest, r.length);
            }
        }
        std::sort(all.runs.begin(), all.runs.end(),
                  [](const RecordRun& a, const RecordRun& b) { return a.offset < b.offset; });
    }
    return it->second;
}

// Calls `met` with the record of each run of `all` that [from, to) meets (relative offsets).
template <typename Met>
void eachMet(const RecordRuns& all, std::uint64_t from, std::uint64_t to, Met met) {
    // No run that begins more than the longest run's length before `from` reaches it.
    const std::uint64_t earliest = from > all.longest ? from - all.longest : 0;
    auto r =
        std::lower_bound(all.runs.begin(), all.runs.end(), earliest,
                         [](const RecordRun& run, std::uint64_t at) { return run.offset < at; });
    for (; r != all.runs.end() && r->offset < to; ++r) {
        if (r->end > from) met(r->record);
    }
}

}  // namespace

bool touches(const Table& table, std::uint64_t base, std::uint64_t position, std::uint64_t length) {
    const auto meets = [&](std::uint64_t offset, std::uint64_t bytes) {
        const std::uint64_t from = base + offset;
        return position < from + bytes && from < position + length;
    };
    if (!table.foundIn.empty()) {  // found in the image, bound to it or not
        for (const tables::Region& r : table.foundIn) {
            if (meets(r.offset, r.length)) return true;
        }
        return false;
    }
    if (!table.functions.layout)
        return meets(table.offset, static_cast<std::uint64_t>(table.count) *
                                       static_cast<std::uint64_t>(table.stride));
    if (position + length <= base) return false;
    const std::uint64_t from = position > base ? position - base : 0, to = position + length - base;
    bool met = false;
    eachMet(recordRuns(table), from, to, [&](int) { met = true; });
    return met;
}

namespace {

// The records of a table at fixed places that the runs meet, in order.
std::set<int> recordsMet(const Table& table, std::uint64_t base,
                         const std::map<std::uint64_t, std::vector<std::uint8_t>>& touched) {
    std::set<int> met;
    if (!table.functions.layout) {
        // Back to back: the records a run spans follow from its ends.
        const std::uint64_t from = base + table.offset;
        const auto stride = static_cast<std::uint64_t>(table.stride);
        const std::uint64_t end = from + stride * static_cast<std::uint64_t>(table.count);
        for (const auto& [at, run] : touched) {
            const std::uint64_t lo = std::max(at, from), hi = std::min(at + run.size(), end);
            for (std::uint64_t p = lo; p < hi; p = from + ((p - from) / stride + 1) * stride)
                met.insert(static_cast<int>((p - from) / stride));
        }
        return met;
    }
    for (const auto& [at, run] : touched) {
        if (at + run.size() <= base) continue;
        const std::uint64_t from = at > base ? at - base : 0, to = at + run.size() - base;
        eachMet(recordRuns(table), from, to, [&](int record) { met.insert(record); });
    }
    return met;
}

}  // namespace

std::vector<const Table*> touchedTables(
    std::uint64_t base, const std::map<std::uint64_t, std::vector<std::uint8_t>>& touched) {
    std::vector<const Table*> out;
    for (const Table* table : allTables()) {
        bool met = false;
        for (const auto& [at, run] : touched) met = met || touches(*table, base, at, run.size());
        if (met) out.push_back(table);
    }
    return out;
}

std::optional<std::vector<RecordLine>> describeChange(
    const ReadSource& before, const ReadSource& after, std::uint64_t base,
    const std::string& programDir,
    const std::map<std::uint64_t, std::vector<std::uint8_t>>& touched) {
    std::vector<RecordLine> lines;
    const auto lineOf = [](const Table& table, RecordChange&& c) {
        RecordLine line;
        line.table = table.name;
        line.key = table.recordKey(c.index);
        line.name = recordName(table, c.index);
        if (table.labelled()) line.label = table.label(c.index);
        line.head = describeHead(table, line.key, line.name);
        line.text = line.head + describeFields(c);
        line.fields = std::move(c.fields);
        line.otherBytes = c.otherBytes;
        return line;
    };
    for (const Table* table : touchedTables(base, touched)) {
        if (table->foundIn.empty()) {
            // Records at fixed places: only those the runs meet can differ, and only they are
            // read and compared.
            std::vector<std::uint8_t> a, b;
            for (const int i : recordsMet(*table, base, touched)) {
                const std::vector<tables::Region> runs = table->regions(i);
                a.clear();
                b.clear();
                for (const tables::Region& r : runs) {
                    const std::size_t from = a.size();
                    a.resize(from + r.length);
                    b.resize(from + r.length);
                    if (!before(base + r.offset, std::span(a).subspan(from)) ||
                        !after(base + r.offset, std::span(b).subspan(from)))
                        return std::nullopt;
                }
                if (auto c = compareRecords(*table, i, a, *table, i, b))
                    lines.push_back(lineOf(*table, std::move(*c)));
            }
            continue;
        }
        auto sides = readSides(*table, before, base, after, base, programDir);
        if (!sides) return std::nullopt;
        TableDiff diff = diffSides(sides->first, sides->second);
        const Table& first = sides->first.table();
        for (RecordChange& c : diff.changes) lines.push_back(lineOf(first, std::move(c)));
        for (const bool inFirst : {true, false}) {
            const Table& side = inFirst ? first : sides->second.table();
            for (const std::string& key : inFirst ? diff.onlyInFirst : diff.onlyInSecond) {
                RecordLine line;
                line.table = side.name;
                line.key = key;
                line.onlyIn = inFirst ? "before" : "after";
                line.text =
                    describeOnly(side, key, inFirst ? "the image before" : "the image after");
                lines.push_back(std::move(line));
            }
        }
    }
    return lines;
}

Describer::Describer(ReadSource image, std::uint64_t base, std::string programDir,
                     std::string imagePath)
    : m_image(std::move(image)),
      m_base(base),
      m_programDir(std::move(programDir)),
      m_imagePath(std::move(imagePath)) {}

std::optional<Overlay> Describer::ownBefore(const journal::Entry& entry) {
    // Once an entry's bytes are not known, neither is the image before it, nor before any older
    // entry.
    if (m_lost) return std::nullopt;
    // An entry read with its bytes is taken as it is; others are read back whole.
    std::optional<journal::Entry> whole;
    if (entry.regions.empty() && entry.bytesWritten > 0) {
        if (!m_reader) m_reader = journal::EntryReader::open(m_programDir, m_imagePath);
        if (m_reader) whole = m_reader->at(entry.offset);
        if (!whole) {
            m_lost = true;
            return std::nullopt;
        }
    }
    Overlay own;
    for (const journal::Region& r : whole ? whole->regions : entry.regions)
        own.lay(r.position, r.before);
    return own;
}

bool Describer::pass(const journal::Entry& entry) {
    if (!changedImage(entry)) return true;
    const auto own = ownBefore(entry);
    if (!own) return false;
    for (const auto& [at, run] : own->runs()) m_after.lay(at, run);
    return true;
}

std::optional<std::vector<RecordLine>> Describer::next(const journal::Entry& entry) {
    if (!changedImage(entry)) return std::vector<RecordLine>{};
    const auto kept = ownBefore(entry);
    if (!kept) return std::nullopt;
    const Overlay& own = *kept;
    const ReadSource image = m_image.source();
    const ReadSource afterSource = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return m_after.read(image, at, out);
    };
    // Before the entry: its own before bytes over the image as it was right after it.
    const ReadSource beforeSource = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return own.read(afterSource, at, out);
    };
    auto lines = describeChange(beforeSource, afterSource, m_base, m_programDir, own.runs());
    for (const auto& [at, run] : own.runs()) m_after.lay(at, run);
    return lines;
}

}  // namespace orvane::core::history

namespace orvane::core::history {

std::optional<std::vector<std::optional<std::vector<RecordLine>>>> describeEntries(
    const std::string& imagePath, const std::string& programDir, const journal::History& history,
    std::string& error, std::size_t largest, std::vector<bool>* passedOver) {
    auto image = ImageFile::open(imagePath, OpenMode::Read);
    if (!image) {
        error = "the image cannot be opened, or another process is using it";
        return std::nullopt;
    }
    const std::uint64_t size = image->size().value_or(0);
    const std::int64_t base = baseOffsetForSize(size);
    if (base < 0) {
        error = wrongSizeReason(size);
        return std::nullopt;
    }
    if (history.exists &&
        (history.imageSize != size ||
         history.imagePath != (history.lookedUpAs.empty() ? platform::absolutePath(imagePath)
                                                          : history.lookedUpAs))) {
        error = "the journal was kept for an image of " + std::to_string(history.imageSize) +
                " bytes at " + history.imagePath;
        return std::nullopt;
    }
    std::vector<std::optional<std::vector<RecordLine>>> out(history.entries.size());
    if (!history.exists) return out;
    ImageFile& file = *image;
    Describer describer(
        [&file](std::uint64_t at, std::span<std::uint8_t> bytes) { return file.read(at, bytes); },
        static_cast<std::uint64_t>(base), programDir, imagePath);
    if (passedOver) passedOver->assign(history.entries.size(), false);
    for (std::size_t i = history.entries.size(); i-- > 0;) {
        if (passedOver && history.entries[i].bytesWritten > largest) {
            // Not described, but laid back all the same: the older entries are compared with
            // the image as it was before this one.
            (*passedOver)[i] = true;
            describer.pass(history.entries[i]);
            continue;
        }
        out[i] = describer.next(history.entries[i]);
    }
    return out;
}

std::vector<std::string> describeDamage(const journal::History& history,
                                        std::uint64_t journalSize) {
    std::vector<std::string> lines;
    for (const journal::Damage& d : history.damaged) {
        // Named by the edits on either side, the ones the user knows.
        std::string where;
        for (const journal::Entry& e : history.entries) {
            if (e.offset < d.from) where = " after \"" + e.operation + "\"";
        }
        for (const journal::Entry& e : history.entries) {
            if (e.offset >= d.to) {
                where += std::string(where.empty() ? "" : ",") + " before \"" + e.operation + "\"";
                break;
            }
        }
        // Damage at the end is where the next edit would go: that edit starts a new journal.
        // Damage further in is a fence the later edits stand behind.
        const bool atTheEnd = d.to >= journalSize;
        lines.push_back(
            "damaged: bytes " + std::to_string(d.from) + "-" + std::to_string(d.to) +
            " of the journal cannot be read" + where + "; the entries there are lost, and " +
            (atTheEnd ? "the next edit keeps this journal under another name and starts a new one"
                      : "undo and redo do not reach past them without --force"));
    }
    return lines;
}

}  // namespace orvane::core::history
