#include "journal/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "patch/Crc32.h"
#include "text/Gbk.h"

namespace orvane::core::journal {

namespace {

constexpr char kMagic[4] = {'O', 'R', 'V', 'J'};
constexpr std::uint8_t kVersion = 1;
// An entry larger than this is no entry of ours (the largest, a patch import, is ~5 MB).
constexpr std::uint32_t kLargestEntry = 64u << 20;

std::string absolute(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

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

std::optional<Entry> decodeEntry(const std::string& payload) {
    Reader r{payload};
    Entry e;
    e.kind = static_cast<Kind>(r.get(1));
    e.time = static_cast<std::int64_t>(r.get(8));
    e.target = r.get(8);
    e.operation = r.take(r.get(4));
    const std::uint64_t regions = r.get(4);
    for (std::uint64_t i = 0; r.ok && i < regions; ++i) {
        Region g;
        g.position = r.get(8);
        const std::size_t n = r.get(4);
        const std::string before = r.take(n), after = r.take(n);
        g.before.assign(before.begin(), before.end());
        g.after.assign(after.begin(), after.end());
        e.regions.push_back(std::move(g));
    }
    if (!r.ok || r.at != payload.size()) return std::nullopt;
    return e;
}

bool writeAllTo(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The header and the entries' payloads of a journal file; entries end at the first that does
// not check out.
struct Parsed {
    bool valid = false;
    std::vector<Entry> entries;
    std::size_t goodBytes = 0;  // where the last good entry ends
};

Parsed parse(const std::string& data) {
    Parsed p;
    Reader r{data};
    if (r.take(4) != std::string(kMagic, 4) || r.get(1) != kVersion) return p;
    r.take(r.get(4));  // the image path
    r.get(8);          // its size
    if (!r.ok) return p;
    p.valid = true;
    p.goodBytes = r.at;
    for (std::uint64_t id = 1;; ++id) {
        const std::uint32_t length = static_cast<std::uint32_t>(r.get(4));
        const std::uint32_t crc = static_cast<std::uint32_t>(r.get(4));
        if (!r.ok || length > kLargestEntry) break;
        const std::string payload = r.take(length);
        if (!r.ok ||
            crc32({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}) != crc)
            break;
        auto e = decodeEntry(payload);
        if (!e) break;
        e->id = id;
        p.entries.push_back(std::move(*e));
        p.goodBytes = r.at;
    }
    return p;
}

}  // namespace

std::string journalPath(const std::string& programDir, const std::string& imagePath) {
    const std::string full = absolute(imagePath);
    std::string name = full.substr(full.rfind('/') + 1);
    for (char& c : name) {
        if (c == ' ' || c == '\\' || c == ':') c = '_';
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(full)));
    const std::string dir = (programDir.empty() ? std::string(".") : programDir) + "/Journal";
    return dir + "/" + name + "-" + hash + ".journal";
}

bool append(const std::string& programDir, const std::string& imagePath, std::uint64_t imageSize,
            Entry& entry, std::string& error) {
    const std::string path = journalPath(programDir, imagePath);
    const std::string dir = path.substr(0, path.rfind('/'));
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        error = std::string("Journal: ") + std::strerror(errno);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::string("Journal: ") + std::strerror(errno);
        return false;
    }
    // Where the entries end, found from their lengths alone (a few bytes read per entry, not
    // the regions): a last entry cut short is written over.
    std::uint64_t count = 0;
    off_t at = 0;
    std::string bytes;
    struct stat st {};
    ::fstat(fd, &st);
    std::string head(4 + 1 + 4, '\0');
    bool valid = ::pread(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
                 head.compare(0, 4, kMagic, 4) == 0 && head[4] == static_cast<char>(kVersion);
    if (valid) {
        Reader h{head, 5};
        at = static_cast<off_t>(head.size() + h.get(4) + 8);
        valid = at <= st.st_size;
        for (unsigned char frame[8]; valid && ::pread(fd, frame, 8, at) == 8; ++count) {
            const std::uint32_t length = frame[0] | frame[1] << 8 | frame[2] << 16 |
                                         static_cast<std::uint32_t>(frame[3]) << 24;
            if (length > kLargestEntry || at + 8 + static_cast<off_t>(length) > st.st_size) break;
            at += 8 + static_cast<off_t>(length);
        }
    }
    if (!valid) {
        // A new journal (or a file that is no journal of ours, which is replaced).
        at = 0;
        count = 0;
        bytes.append(kMagic, 4);
        bytes += static_cast<char>(kVersion);
        const std::string full = absolute(imagePath);
        put32(bytes, static_cast<std::uint32_t>(full.size()));
        bytes += full;
        put64(bytes, imageSize);
    }
    const std::string payload = encodeEntry(entry);
    put32(bytes, static_cast<std::uint32_t>(payload.size()));
    put32(bytes, crc32({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}));
    bytes += payload;
    bool ok = ::ftruncate(fd, at) == 0 && ::lseek(fd, at, SEEK_SET) == at &&
              writeAllTo(fd, bytes) && ::fsync(fd) == 0;
    const int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        error = std::string("Journal: ") + std::strerror(saved ? saved : EIO);
        return false;
    }
    entry.id = count + 1;
    return true;
}

std::vector<Entry> readAll(const std::string& programDir, const std::string& imagePath) {
    const auto data = readFileBytes(journalPath(programDir, imagePath));
    if (!data) return {};
    return parse(*data).entries;
}

bool clear(const std::string& programDir, const std::string& imagePath) {
    const std::string path = journalPath(programDir, imagePath);
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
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
