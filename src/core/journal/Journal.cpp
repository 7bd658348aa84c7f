#include "journal/Journal.h"

#include <cstdio>
#include <map>

#include "patch/Crc32.h"
#include "platform/Files.h"

namespace orvane::core::journal {

namespace {

constexpr char kMagic[4] = {'O', 'R', 'V', 'J'};
constexpr std::uint8_t kVersion = 1;
// An entry larger than this is no entry of ours (the largest, a patch import, is ~5 MB).
constexpr std::uint32_t kLargestEntry = 64u << 20;

using platform::File;

std::string absolute(const std::string& path) { return platform::absolutePath(path); }

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
void putBytes(std::string& out, const std::vector<std::uint8_t>& b) {
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
}

struct Reader {
    const std::string& data;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t get(int bytes) {
        if (data.size() - at < static_cast<std::size_t>(bytes)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(data[at + i])} << (8 * i);
        at += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string take(std::size_t n) {
        if (data.size() - at < n) {
            ok = false;
            return {};
        }
        std::string s = data.substr(at, n);
        at += n;
        return s;
    }
};

std::string encodeEntry(const Entry& e) {
    std::string p;
    put64(p, e.id);
    p += static_cast<char>(e.kind);
    put64(p, static_cast<std::uint64_t>(e.time));
    put64(p, e.target);
    put32(p, static_cast<std::uint32_t>(e.operation.size()));
    p += e.operation;
    put32(p, static_cast<std::uint32_t>(e.regions.size()));
    for (const Region& r : e.regions) {
        put64(p, r.position);
        put32(p, static_cast<std::uint32_t>(r.before.size()));
        putBytes(p, r.before);
        putBytes(p, r.after);
    }
    return p;
}

std::optional<Entry> decodeEntry(const std::string& payload, bool withBytes) {
    Reader r{payload};
    Entry e;
    e.id = r.get(8);
    e.kind = static_cast<Kind>(r.get(1));
    e.time = static_cast<std::int64_t>(r.get(8));
    e.target = r.get(8);
    e.operation = r.take(r.get(4));
    const std::uint64_t regions = r.get(4);
    for (std::uint64_t i = 0; r.ok && i < regions; ++i) {
        Region g;
        g.position = r.get(8);
        const std::size_t n = r.get(4);
        e.bytesWritten += n;
        if (!withBytes) {
            if (payload.size() - r.at < 2 * n) r.ok = false;
            r.at += r.ok ? 2 * n : 0;
            continue;
        }
        const std::string before = r.take(n), after = r.take(n);
        g.before.assign(before.begin(), before.end());
        g.after.assign(after.begin(), after.end());
        e.regions.push_back(std::move(g));
    }
    if (!r.ok || r.at != payload.size()) return std::nullopt;
    return e;
}

// Reads the entries of an open journal one frame at a time, so that memory never holds more
// than the largest entry; `visit` gets each entry and the offset of its frame. Entries end at
// the first that does not check out.
template <class Visit>
void readEntries(File& file, bool withBytes, Visit visit) {
    const std::uint64_t size = file.size().value_or(0);
    std::string head(4 + 1 + 4, '\0');
    if (!file.readExactly(0, head.data(), head.size()) || head.compare(0, 4, kMagic, 4) != 0 ||
        head[4] != static_cast<char>(kVersion))
        return;
    Reader h{head, 5};
    std::uint64_t at = head.size() + h.get(4) + 8;
    for (unsigned char frame[8]; file.readExactly(at, frame, 8);) {
        const std::uint32_t length =
            frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<std::uint32_t>(frame[3]) << 24;
        const std::uint32_t crc =
            frame[4] | frame[5] << 8 | frame[6] << 16 | static_cast<std::uint32_t>(frame[7]) << 24;
        if (length > kLargestEntry || at + 12 + length > size) break;
        std::string payload(static_cast<std::size_t>(length) + 4, '\0');
        if (!file.readExactly(at + 8, payload.data(), payload.size())) break;
        Reader tail{payload, length};
        const bool framed = tail.get(4) == length;  // each entry repeats its length after itself
        payload.resize(length);
        if (!framed ||
            crc32({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}) != crc)
            break;
        auto e = decodeEntry(payload, withBytes);
        if (!e) break;
        e->offset = at;
        visit(std::move(*e));
        at += 12 + length;
    }
}

// The id of the entry in the frame at `start` (`length` bytes of payload), 0 when unreadable.
std::uint64_t idAt(File& file, std::uint64_t start) {
    unsigned char id[8];
    if (!file.readExactly(start + 8, id, 8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{id[i]} << (8 * i);
    return v;
}

struct End {
    std::optional<std::uint64_t> at;  // where the next entry goes
    std::uint64_t lastId = 0;          // the id of the last whole entry
};

// The end of the last entry when it checks out from the end of the file.
End tailEnd(File& file, std::uint64_t firstEntry, std::uint64_t size) {
    if (size == firstEntry) return {size, 0};
    unsigned char tail[4];
    if (size - firstEntry < 12 || !file.readExactly(size - 4, tail, 4)) return {};
    const std::uint32_t length =
        tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<std::uint32_t>(tail[3]) << 24;
    if (length > kLargestEntry || size - firstEntry < std::uint64_t{length} + 12) return {};
    const std::uint64_t start = size - 4 - length - 8;
    std::string frame(static_cast<std::size_t>(length) + 8, '\0');
    if (!file.readExactly(start, frame.data(), frame.size())) return {};
    Reader r{frame};
    if (r.get(4) != length) return {};
    const std::uint32_t crc = static_cast<std::uint32_t>(r.get(4));
    if (crc32({reinterpret_cast<const std::uint8_t*>(frame.data()) + 8, length}) != crc) return {};
    return {size, idAt(file, start)};
}

// The end of the last whole entry, walking the lengths from the first.
End walkEnd(File& file, std::uint64_t at, std::uint64_t size) {
    End end{at, 0};
    for (unsigned char frame[8]; file.readExactly(at, frame, 8);) {
        const std::uint32_t length =
            frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<std::uint32_t>(frame[3]) << 24;
        const std::uint64_t next = at + 8 + length + 4;
        if (length > kLargestEntry || next > size) break;
        end = {next, idAt(file, at)};
        at = next;
    }
    return end;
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

namespace {

// The journal is the program's own file: never opened through a link (whose target would be
// truncated and written), never a pipe or a device (which could hang every read).
platform::OpenOptions journalOptions() {
    platform::OpenOptions options;
    options.regularOnly = true;
    options.noFollow = true;
    return options;
}

}  // namespace

bool append(const std::string& programDir, const std::string& imagePath, std::uint64_t imageSize,
            Entry& entry, std::string& error) {
    const std::string path = journalPath(programDir, imagePath);
    const std::string dir = path.substr(0, path.rfind('/'));
    std::string message;
    if (!platform::makeDirectory(dir, &message)) {
        error = "Journal: " + message;
        return false;
    }
    platform::OpenOptions options = journalOptions();
    options.access = platform::Access::ReadWrite;
    options.disposition = platform::Disposition::OpenOrCreate;
    platform::Failure why = platform::Failure::None;
    auto file = File::open(path, options, &why, &message);
    if (!file) {
        error = why == platform::Failure::NotRegular
                    ? "Journal: " + path + " is not a regular file (a link, a pipe or a device); nothing was changed"
                    : "Journal: " + message;
        return false;
    }
    // Where the entries end. Each entry repeats its length after itself, so that the last
    // one is found and checked from the end of the file; only when it does not check out (the
    // program stopped while writing it) are the entries walked from the start to find the last
    // whole one, which is then written over.
    std::uint64_t at = 0;
    std::string bytes;
    const std::uint64_t size = file->size().value_or(0);
    std::string head(4 + 1 + 4, '\0');
    bool valid = file->readExactly(0, head.data(), head.size()) &&
                 head.compare(0, 4, kMagic, 4) == 0 && head[4] == static_cast<char>(kVersion);
    std::uint64_t firstEntry = 0;
    if (valid) {
        Reader h{head, 5};
        firstEntry = head.size() + h.get(4) + 8;
        valid = firstEntry <= size;
    }
    std::uint64_t lastId = 0;
    if (valid) {
        End end = tailEnd(*file, firstEntry, size);
        if (!end.at) end = walkEnd(*file, firstEntry, size);
        at = *end.at;
        lastId = end.lastId;
    }
    if (!valid) {
        // A new journal (or a file that is no journal of ours, which is replaced).
        at = 0;
        lastId = 0;
        bytes.append(kMagic, 4);
        bytes += static_cast<char>(kVersion);
        const std::string full = absolute(imagePath);
        put32(bytes, static_cast<std::uint32_t>(full.size()));
        bytes += full;
        put64(bytes, imageSize);
    }
    entry.id = lastId + 1;
    const std::string payload = encodeEntry(entry);
    put32(bytes, static_cast<std::uint32_t>(payload.size()));
    put32(bytes, crc32({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}));
    bytes += payload;
    put32(bytes, static_cast<std::uint32_t>(payload.size()));
    bool ok = file->resize(at) && file->writeAt(at, bytes.data(), bytes.size()) && file->sync();
    message = file->error();
    if (!file->close() && ok) {
        ok = false;
        message = file->error();
    }
    if (!ok) {
        error = "Journal: " + message;
        return false;
    }
    // A new journal: its name must reach the disk as well as its bytes.
    if (!valid) platform::syncDirectory(dir);
    return true;
}

std::vector<Entry> readAll(const std::string& programDir, const std::string& imagePath,
                           bool withBytes) {
    std::vector<Entry> entries;
    auto file = File::open(journalPath(programDir, imagePath), journalOptions());
    if (!file) return entries;
    readEntries(*file, withBytes, [&entries](Entry e) { entries.push_back(std::move(e)); });
    return entries;
}

std::optional<std::uint64_t> journaledImageSize(const std::string& programDir, const std::string& imagePath) {
    auto file = File::open(journalPath(programDir, imagePath), journalOptions());
    if (!file) return std::nullopt;
    std::string head(4 + 1 + 4, '\0');
    if (!file->readExactly(0, head.data(), head.size()) || head.compare(0, 4, kMagic, 4) != 0 ||
        head[4] != static_cast<char>(kVersion))
        return std::nullopt;
    Reader h{head, 5};
    const std::uint64_t pathBytes = h.get(4);
    std::string size(8, '\0');
    if (pathBytes > (1u << 16) || !file->readExactly(head.size() + pathBytes, size.data(), size.size())) return std::nullopt;
    Reader s{size, 0};
    return s.get(8);
}

std::optional<Entry> readEntry(const std::string& programDir, const std::string& imagePath,
                               std::uint64_t id) {
    std::optional<Entry> found;
    auto file = File::open(journalPath(programDir, imagePath), journalOptions());
    if (!file) return found;
    // Headers only until the entry is found, then its bytes.
    std::uint64_t offset = 0;
    bool seen = false;
    readEntries(*file, false, [&](Entry e) {
        if (e.id == id) {
            offset = e.offset;
            seen = true;
        }
    });
    if (seen) {
        unsigned char frame[4];
        if (file->readExactly(offset, frame, 4)) {
            const std::uint32_t length = frame[0] | frame[1] << 8 | frame[2] << 16 |
                                         static_cast<std::uint32_t>(frame[3]) << 24;
            std::string payload(length, '\0');
            if (file->readExactly(offset + 8, payload.data(), length)) {
                found = decodeEntry(payload, true);
                if (found) found->offset = offset;
            }
        }
    }
    return found;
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
            // A new edit ends what can be redone.
            for (EditState& s : states) s.redoable = false;
            byId[e.id] = states.size();
            states.push_back({&e, false, false});
            continue;
        }
        const auto it = byId.find(e.target);
        if (it == byId.end()) continue;
        EditState& s = states[it->second];
        s.undone = e.kind == Kind::Undo;
        s.redoable = s.undone;
    }
    return states;
}

}  // namespace orvane::core::journal
