#include <algorithm>

#include "core/journal/Format.h"
#include "core/journal/Journal.h"
#include "core/journal/JournalFile.h"
#include "core/platform/Files.h"

namespace orvane::core::journal {

using platform::File;
namespace fmt = format;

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

}  // namespace orvane::core::journal
