#include "core/journal/Format.h"

#include <algorithm>

#include "core/base/Crc32.h"

namespace orvane::core::journal::format {

namespace {

constexpr char kMagic[4] = {'O', 'R', 'V', 'J'};
// A path longer than this in a header is damage, not a path.
constexpr std::uint32_t kLongestPath = 1u << 16;

// Least significant byte first, whatever the byte order of the machine; Reader::get and get32 rely
// on it.
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

std::uint32_t crcOf(std::string_view bytes) {
    return crc32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Takes little-endian numbers and byte runs off the front of a buffer. A read past the end yields
// 0 or an empty view, leaves the position alone and clears `ok`, which is never set again, so a
// caller may read many fields and check once at the end.
struct Reader {
    std::string_view data;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t get(int bytes) {
        if (data.size() - at < static_cast<std::size_t>(bytes)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)])}
                 << (8 * i);
        at += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string_view take(std::uint64_t n) {
        // Compared as 64 bits before any narrowing, so a huge length taken from the data fails
        // here. `at` never passes the size, so the subtraction cannot wrap.
        if (data.size() - at < n) {
            ok = false;
            return {};
        }
        const std::string_view s = data.substr(at, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
        return s;
    }
};

// Whether the bytes from `at` to `end` are one frame whose leading length alone is wrong: its
// trailing length spans them exactly and its checksum holds. A write cut short by a crash ends
// where it stopped, not on a matching length after a matching checksum, so this is damage.
bool wholeButItsLength(platform::File& file, std::uint64_t at, std::uint64_t end) {
    // The order matters: each test keeps the next unsigned subtraction from wrapping, and the last
    // one bounds the buffer allocated below.
    if (end < at || end - at < 12 || end - at - 12 > kLargestEntry) return false;
    std::string bytes(static_cast<std::size_t>(end - at), '\0');
    if (!file.readExactly(at, bytes.data(), bytes.size())) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t length = get32(b + bytes.size() - 4);
    if (length != bytes.size() - 12) return false;
    return crcOf(std::string_view(bytes).substr(8, length)) == get32(b + 4);
}

}  // namespace

std::uint32_t get32(const unsigned char* b) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint32_t>(b[i]);
    return v;
}

std::string encodeHeader(const Header& header) {
    std::string out(kMagic, 4);
    out += static_cast<char>(kVersion);
    put32(out, static_cast<std::uint32_t>(header.imagePath.size()));
    out += header.imagePath;
    put64(out, header.imageSize);
    put64(out, header.carriedOverEnd);
    // Covers all that comes before it, the magic and version included; readHeader computes it over
    // the same range.
    put32(out, crcOf(out));
    return out;
}

// A file that is empty or whose size cannot be had counts as Missing. On Damaged some fields of
// `header` may already be filled in, so they mean nothing unless the result is Ours.
HeaderRead readHeader(platform::File& file, Header& header) {
    const std::uint64_t size = file.size().value_or(0);
    if (size == 0) return HeaderRead::Missing;
    unsigned char head[9];
    if (!file.readExactly(0, head, sizeof head) || !std::equal(kMagic, kMagic + 4, head) ||
        (head[4] != kFirstVersion && head[4] != kVersion))
        return HeaderRead::Damaged;
    header.version = head[4];
    const std::uint32_t pathBytes = get32(head + 5);
    // Tested before the buffer is sized from this number, which nothing has verified yet.
    if (pathBytes > kLongestPath) return HeaderRead::Damaged;
    // The first version ends after the image size, while the current one adds carriedOverEnd and a
    // checksum. With a path of 20 bytes the header takes 9 + 20 + 8 = 37 bytes in the first and 49
    // in the current.
    const std::size_t rest = pathBytes + 8 + (header.version == kVersion ? 8 + 4 : 0);
    std::string bytes(sizeof head + rest, '\0');
    if (!file.readExactly(0, bytes.data(), bytes.size())) return HeaderRead::Damaged;
    Reader r{bytes, sizeof head};
    header.imagePath = std::string(r.take(pathBytes));
    header.imageSize = r.get(8);
    header.carriedOverEnd = 0;
    if (header.version == kVersion) {
        header.carriedOverEnd = r.get(8);
        const std::size_t checked = r.at;
        if (r.get(4) != crcOf(std::string_view(bytes).substr(0, checked)))
            return HeaderRead::Damaged;
    }
    header.firstEntry = bytes.size();
    return HeaderRead::Ours;
}

namespace {

// The payload of `e`, in order, a piece at a time: the regions' bytes are handed over where
// they lie, never gathered into one buffer (a patch import holds megabytes).
template <class Take>
void forEachPiece(const Entry& e, Take&& take) {
    // The field order and widths here must match decodeEntry, and their sum must match frameSize.
    std::string head;
    put64(head, e.id);
    head += static_cast<char>(e.kind);
    put64(head, static_cast<std::uint64_t>(e.time));
    put64(head, e.target);
    put32(head, static_cast<std::uint32_t>(e.operation.size()));
    head += e.operation;
    put32(head, static_cast<std::uint32_t>(e.regions.size()));
    take(std::string_view(head));
    for (const Region& r : e.regions) {
        std::string where;
        put64(where, r.position);
        // One length serves both runs, so `before` and `after` must be of equal size.
        put32(where, static_cast<std::uint32_t>(r.before.size()));
        take(std::string_view(where));
        take(std::string_view(reinterpret_cast<const char*>(r.before.data()), r.before.size()));
        take(std::string_view(reinterpret_cast<const char*>(r.after.data()), r.after.size()));
    }
}

}  // namespace

// Counts the bytes forEachPiece hands over, plus the 12 around them. An operation name of 4 bytes
// and one region of 2 bytes give 37 + 16 = 53 for the payload and 65 for the frame.
std::uint64_t frameSize(const Entry& e) {
    std::uint64_t payloadBytes = 8 + 1 + 8 + 8 + 4 + e.operation.size() + 4;
    for (const Region& r : e.regions) payloadBytes += 8 + 4 + 2 * r.before.size();
    return 12 + payloadBytes;
}

bool writeFrame(platform::File& file, std::uint64_t at, const Entry& e) {
    const std::uint64_t payloadBytes = frameSize(e) - 12;
    // The checksum stands before the payload in the frame, so a first pass over the pieces
    // computes it, each call continuing from the last, and a second pass writes them.
    std::uint32_t crc = 0;
    forEachPiece(e, [&crc](std::string_view piece) {
        crc = crc32({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}, crc);
    });
    // Written through a buffer of a fixed size, reused: however large the entry, memory stays
    // small and no page is touched twice.
    constexpr std::size_t kChunk = 256 * 1024;
    std::string chunk;
    chunk.reserve(kChunk);
    std::uint64_t next = at;
    bool ok = true;
    // After a failed write nothing more is written, but chunks that went out earlier stay in the
    // file.
    const auto flush = [&] {
        ok = ok && file.writeAt(next, chunk.data(), chunk.size());
        next += chunk.size();
        chunk.clear();
    };
    const auto take = [&](std::string_view piece) {
        while (ok && !piece.empty()) {
            // Never 0, because a full chunk is flushed at once; the loop therefore always
            // advances.
            const std::size_t n = std::min(piece.size(), kChunk - chunk.size());
            chunk.append(piece.substr(0, n));
            piece.remove_prefix(n);
            if (chunk.size() == kChunk) flush();
        }
    };
    std::string edge;
    put32(edge, static_cast<std::uint32_t>(payloadBytes));
    put32(edge, crc);
    take(edge);
    forEachPiece(e, take);
    edge.clear();
    put32(edge, static_cast<std::uint32_t>(payloadBytes));
    take(edge);
    // Sends what is left in the chunk, which includes the trailing length.
    flush();
    return ok;
}

std::optional<Entry> decodeEntry(std::string_view payload, bool withBytes) {
    Reader r{payload};
    Entry e;
    e.id = r.get(8);
    const std::uint64_t kind = r.get(1);
    if (kind < static_cast<std::uint64_t>(Kind::Edit) ||
        kind > static_cast<std::uint64_t>(Kind::Checkpoint))
        return std::nullopt;
    e.kind = static_cast<Kind>(kind);
    e.time = static_cast<std::int64_t>(r.get(8));
    e.target = r.get(8);
    e.operation = std::string(r.take(r.get(4)));
    const std::uint64_t regions = r.get(4);
    for (std::uint64_t i = 0; r.ok && i < regions; ++i) {
        Region g;
        g.position = r.get(8);
        const std::uint64_t n = r.get(4);
        const std::string_view before = r.take(n), after = r.take(n);
        e.bytesWritten += static_cast<std::size_t>(n);
        if (!withBytes || !r.ok) continue;
        g.before.assign(before.begin(), before.end());
        g.after.assign(after.begin(), after.end());
        e.regions.push_back(std::move(g));
    }
    if (!r.ok || r.at != payload.size()) return std::nullopt;
    return e;
}

std::optional<std::string> readPayload(platform::File& file, const Frame& frame) {
    std::string bytes(static_cast<std::size_t>(frame.length) + 12, '\0');
    if (!file.readExactly(frame.at, bytes.data(), bytes.size())) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (get32(b) != frame.length || get32(b + 8 + frame.length) != frame.length)
        return std::nullopt;
    std::string payload = bytes.substr(8, frame.length);
    // The entry is decoded without its bytes, only to see that its structure holds; the caller
    // gets the raw payload.
    if (crcOf(payload) != get32(b + 4) || !decodeEntry(payload, false)) return std::nullopt;
    return payload;
}

// Reads the trailing length first and steps back from it: with `end` at 100 and a length of 30 the
// frame starts at 58. It may not start before `floor`. `payload` may be null when only the place
// is wanted.
std::optional<Frame> frameEndingAt(platform::File& file, std::uint64_t end, std::uint64_t floor,
                                   std::string* payload) {
    unsigned char tail[4];
    if (end < floor || end - floor < 12 || !file.readExactly(end - 4, tail, 4)) return std::nullopt;
    const std::uint32_t length = get32(tail);
    if (length > kLargestEntry || end - floor < 12ull + length) return std::nullopt;
    const Frame frame{end - 12 - length, length};
    auto bytes = readPayload(file, frame);
    if (!bytes) return std::nullopt;
    if (payload) *payload = std::move(*bytes);
    return frame;
}

// The id is the first payload field, 8 bytes into the frame, so the rest need not be read. The
// frame is not verified here, and 0 means the read failed.
std::uint64_t idOf(platform::File& file, const Frame& frame) {
    unsigned char id[8];
    if (!file.readExactly(frame.at + 8, id, 8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{id[i]} << (8 * i);
    return v;
}

Layout walk(platform::File& file, std::uint64_t first, bool checkAll) {
    Layout layout;
    const std::uint64_t size = file.size().value_or(0);
    std::uint64_t at = first;
    bool unfinished = false;  // what stops the walk could be a frame still being written
    bool stopped = false;
    while (at < size) {
        unsigned char head[8];
        if (size - at < 12 || !file.readExactly(at, head, sizeof head)) {
            unfinished = true;
            stopped = true;
            break;
        }
        const Frame frame{at, get32(head)};
        if (frame.length > kLargestEntry) {
            stopped = true;
            break;
        }
        if (frame.end() > size) {
            unfinished = true;
            stopped = true;
            break;
        }
        bool whole = false;
        if (checkAll) {
            whole = readPayload(file, frame).has_value();
        } else {
            unsigned char tail[4];
            whole = file.readExactly(frame.end() - 4, tail, 4) && get32(tail) == frame.length;
        }
        if (!whole) {
            stopped = true;
            break;
        }
        layout.frames.push_back(frame);
        at = frame.end();
    }
    layout.end = at;
    if (stopped) {
        // From the end backwards: whole frames found there were written after the place the
        // walk stopped, which is then damage, not a frame the program never finished.
        std::vector<Frame> tail;
        std::uint64_t end = size;
        while (auto f = frameEndingAt(file, end, at)) {
            tail.push_back(*f);
            end = f->at;
        }
        if (tail.empty() && unfinished && !wholeButItsLength(file, at, size)) {
            layout.cutShort = true;
        } else {
            layout.damaged.push_back({at, end});
            layout.frames.insert(layout.frames.end(), tail.rbegin(), tail.rend());
            layout.end = size;
        }
    } else if (!checkAll && !layout.frames.empty() && !readPayload(file, layout.frames.back())) {
        // Whole by its lengths, but its bytes are not what was written.
        layout.damaged.push_back({layout.frames.back().at, size});
        layout.frames.pop_back();
    }
    // Every frame is numbered one above the one before it: a frame whose number is not above
    // every one before it is an older one found again (copied, or written back by a failing
    // disk), which would be read as an edit made twice and undone in the place of the newer
    // ones. It is damage, as are the frames after it that continue its numbers.
    std::vector<Frame> inOrder;
    std::uint64_t highest = 0;
    for (const Frame& f : layout.frames) {
        const std::uint64_t id = idOf(file, f);
        if (id > highest) {
            highest = id;
            inOrder.push_back(f);
        } else {
            layout.damaged.push_back({f.at, f.end()});
        }
    }
    if (inOrder.size() != layout.frames.size()) {
        layout.frames = std::move(inOrder);
        std::sort(layout.damaged.begin(), layout.damaged.end(),
                  [](const Damage& a, const Damage& b) { return a.from < b.from; });
        std::vector<Damage> merged;
        for (const Damage& d : layout.damaged) {
            if (!merged.empty() && d.from <= merged.back().to)
                merged.back().to = std::max(merged.back().to, d.to);
            else
                merged.push_back(d);
        }
        layout.damaged = std::move(merged);
    }
    return layout;
}

bool numbersFall(platform::File& file, std::uint64_t end, std::uint64_t floor, std::uint64_t above,
                 int count) {
    for (int i = 0; i < count && end >= floor + 12; ++i) {
        // Only the lengths and the number are read; a frame whose lengths do not match is
        // damage further in, which the history names.
        unsigned char length[4];
        if (!file.readExactly(end - 4, length, 4)) return true;
        const std::uint32_t n = get32(length);
        if (n > kLargestEntry || end - floor < 12ull + n) return true;
        const Frame frame{end - 12 - n, n};
        if (!file.readExactly(frame.at, length, 4) || get32(length) != n) return true;
        const std::uint64_t id = idOf(file, frame);
        // A number not below the one after it: an older frame found again, if the frame checks
        // out whole (a damaged one's number means nothing).
        if (id >= above) return !frameEndingAt(file, end, floor);
        above = id;
        end = frame.at;
    }
    return true;
}

}  // namespace orvane::core::journal::format
