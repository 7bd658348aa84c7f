#include "core/history/Described.h"

#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"
#include "core/platform/Files.h"
#include "core/tables/TableOps.h"

namespace orvane::core::history {

using namespace orvane::core::tables;

bool touches(const Table& table, std::uint64_t base, std::uint64_t position, std::uint64_t length) {
    const auto meets = [&](std::uint64_t offset, std::uint64_t bytes) {
        const std::uint64_t from = base + offset;
        return position < from + bytes && from < position + length;
    };
    if (table.bindsToImage()) {
        for (const tables::Region& r : table.foundIn) {
            if (meets(r.offset, r.length)) return true;
        }
        return false;
    }
    if (!table.functions.layout)
        return meets(table.offset, static_cast<std::uint64_t>(table.count) *
                                       static_cast<std::uint64_t>(table.stride));
    for (int i = 0; i < table.count; ++i) {
        for (const tables::Region& r : table.regions(i)) {
            if (meets(r.offset, r.length)) return true;
        }
    }
    return false;
}

std::optional<std::vector<RecordLine>> describeChange(
    const ReadSource& before, const ReadSource& after, std::uint64_t base,
    const std::string& programDir,
    const std::map<std::uint64_t, std::vector<std::uint8_t>>& touched) {
    std::vector<RecordLine> lines;
    for (const Table* table : allTables()) {
        bool met = false;
        for (const auto& [at, run] : touched) met = met || touches(*table, base, at, run.size());
        if (!met) continue;
        auto sides = readSides(*table, before, base, after, base, programDir);
        if (!sides) return std::nullopt;
        const TableDiff diff = diffSides(sides->first, sides->second);
        const Table& first = sides->first.table();
        for (const RecordChange& c : diff.changes) {
            RecordLine line;
            line.table = first.name;
            line.key = first.recordKey(c.index);
            line.name = recordName(first, c.index);
            if (first.labelled()) line.label = first.label(c.index);
            line.fields = c.fields;
            line.otherBytes = c.otherBytes;
            line.text = describe(first, c);
            lines.push_back(std::move(line));
        }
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
                     journal::EntryReader& reader)
    : m_image(std::move(image)),
      m_base(base),
      m_programDir(std::move(programDir)),
      m_reader(reader) {}

std::optional<std::vector<RecordLine>> Describer::next(const journal::Entry& entry) {
    if (!changedImage(entry)) return std::vector<RecordLine>{};
    const auto whole = m_reader.at(entry.offset);
    if (!whole) return std::nullopt;
    Overlay before = m_after;
    Overlay own;
    for (const journal::Region& r : whole->regions) {
        before.lay(r.position, r.before);
        own.lay(r.position, r.before);
    }
    const ReadSource image = m_image.source();
    const ReadSource beforeSource = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return before.read(image, at, out);
    };
    const ReadSource afterSource = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return m_after.read(image, at, out);
    };
    auto lines = describeChange(beforeSource, afterSource, m_base, m_programDir, own.runs());
    m_after = std::move(before);
    return lines;
}

}  // namespace orvane::core::history

namespace orvane::core::history {

std::optional<std::vector<std::optional<std::vector<RecordLine>>>> describeEntries(
    const std::string& imagePath, const std::string& programDir, const journal::History& history,
    std::string& error) {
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
        (history.imageSize != size || history.imagePath != platform::absolutePath(imagePath))) {
        error = "the journal was kept for an image of " + std::to_string(history.imageSize) +
                " bytes at " + history.imagePath;
        return std::nullopt;
    }
    std::vector<std::optional<std::vector<RecordLine>>> out(history.entries.size());
    auto reader = journal::EntryReader::open(programDir, imagePath);
    if (!reader) return out;
    ImageFile& file = *image;
    Describer describer(
        [&file](std::uint64_t at, std::span<std::uint8_t> bytes) { return file.read(at, bytes); },
        static_cast<std::uint64_t>(base), programDir, *reader);
    for (std::size_t i = history.entries.size(); i-- > 0;)
        out[i] = describer.next(history.entries[i]);
    return out;
}

}  // namespace orvane::core::history
