#include "core/journal/Journal.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/journal/Format.h"
#include "core/journal/JournalFile.h"
#include "core/platform/Files.h"

namespace orvane::core::journal {

using platform::File;
namespace fmt = format;

std::string absolute(const std::string& path) { return platform::absolutePath(path); }

namespace {

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

}  // namespace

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

namespace {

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

}  // namespace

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

namespace {

// The journal's path for the image at full path `full`.
std::string journalPathOf(const std::string& programDir, const std::string& full) {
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

}  // namespace

std::optional<File> openToRead(const std::string& programDir, const std::string& imagePath,
                               std::string* fullImagePath) {
    std::string full = absolute(imagePath);
    auto file = File::open(journalPathOf(programDir, full), journalOptions());
    if (fullImagePath) *fullImagePath = std::move(full);
    return file;
}

std::string journalPath(const std::string& programDir, const std::string& imagePath) {
    return journalPathOf(programDir, absolute(imagePath));
}

bool clear(const std::string& programDir, const std::string& imagePath) {
    const std::string path = journalPath(programDir, imagePath);
    return platform::removeFile(path);
}

}  // namespace orvane::core::journal
