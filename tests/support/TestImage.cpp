/*
 * Makes the scratch directories and sparse files that tests work on, and reads, writes and
 * compares files by path. A TestImage owns its TempDir, so the image file goes when the object
 * does. Its put and get open the file through openOrThrow for each call and keep no handle in
 * between. The whole-file and range helpers use standard streams instead, and differenceBetween
 * leans on dataRuns to skip the holes of sparse files.
 */
#include "support/TestImage.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/platform/Files.h"
#include "core/platform/Process.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;
namespace platform = orvane::core::platform;

// Paths are UTF-8 in the program; the standard library takes them as such only through u8.
fs::path fsPath(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string utf8Of(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

platform::File openOrThrow(const std::string& path, platform::Access access,
                           platform::Disposition disposition = platform::Disposition::Existing) {
    platform::OpenOptions options;
    options.access = access;
    options.disposition = disposition;
    std::string message;
    auto file = platform::File::open(path, options, nullptr, &message);
    if (!file) throw std::runtime_error(path + ": " + message);
    return std::move(*file);
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = base / ("orvane-test-" + std::to_string(platform::processId()) + "-" +
                                     std::to_string(counter++) + "-" + std::to_string(random()));
        std::error_code ec;
        // create_directory returns false without an error for a directory that is already there,
        // so a taken name leads to another try instead of a shared directory.
        if (fs::create_directory(dir, ec)) {
            m_path = utf8Of(dir);
            return;
        }
    }
    throw std::runtime_error("no temp dir could be made");
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failure instead of throwing, which would end the
    // program from a destructor; what cannot be removed stays.
    std::error_code ec;
    fs::remove_all(fsPath(m_path), ec);
}

void makeSparseFile(const std::string& path, std::uint64_t size) {
    platform::File file =
        openOrThrow(path, platform::Access::Write, platform::Disposition::Replace);
    if (!file.resize(size) || !file.close()) throw std::runtime_error("sparse file: " + path);
}

// m_dir is declared before m_path and so is built first; swapping the two members would call
// file() on a directory not yet constructed.
TestImage::TestImage(std::uint64_t size, const std::string& name) : m_path(m_dir.file(name)) {
    makeSparseFile(m_path, size);
}

void TestImage::put(std::uint64_t position, std::span<const std::uint8_t> bytes) const {
    platform::File file = openOrThrow(m_path, platform::Access::Write);
    if (!file.writeAt(position, bytes.data(), bytes.size()) || !file.close())
        throw std::runtime_error("TestImage::put");
}

void TestImage::put(std::uint64_t position, std::initializer_list<std::uint8_t> bytes) const {
    put(position, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

std::vector<std::uint8_t> TestImage::get(std::uint64_t position, std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    platform::File file = openOrThrow(m_path, platform::Access::Read);
    std::size_t done = 0;
    while (done < count) {
        const auto n = file.readSome(position + done, bytes.data() + done, count - done);
        // A failed read and the end of the file both end the loop, so the result is short, not an
        // error: 16 bytes asked for 4 before the end give 4.
        if (!n || *n == 0) break;
        done += *n;
    }
    bytes.resize(done);
    return bytes;
}

std::string readAll(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string readRange(const std::string& path, std::uint64_t offset, std::size_t count) {
    std::ifstream in(fsPath(path), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // Cuts off the zeros that read did not fill: near the end of the file the result is shorter
    // than count, and for a missing file it is empty.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<std::uint64_t> differenceBetween(const std::string& a, const std::string& b) {
    std::ifstream first(fsPath(a), std::ios::binary | std::ios::ate);
    std::ifstream second(fsPath(b), std::ios::binary | std::ios::ate);
    if (!first || !second) throw std::runtime_error("cannot read " + a + " or " + b);
    const auto sizeA = static_cast<std::uint64_t>(first.tellg());
    const auto sizeB = static_cast<std::uint64_t>(second.tellg());
    // Where neither file has data both read as zeros: only the runs of either are compared.
    auto runs = dataRuns(a);
    const auto more = dataRuns(b);
    runs.insert(runs.end(), more.begin(), more.end());
    std::sort(runs.begin(), runs.end());
    constexpr std::size_t kChunk = 1 << 20;
    std::string x(kChunk, '\0'), y(kChunk, '\0');
    std::uint64_t done = 0;  // compared up to here
    for (auto [from, to] : runs) {
        // The sorted runs of the two files can overlap, so each starts no earlier than what is
        // already compared: after [0, 100), a run [50, 150) becomes [100, 150).
        from = std::max(from, done);
        to = std::min(to, std::min(sizeA, sizeB));
        for (std::uint64_t at = from; at < to; at += kChunk) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, to - at));
            first.seekg(static_cast<std::streamoff>(at));
            second.seekg(static_cast<std::streamoff>(at));
            first.read(x.data(), static_cast<std::streamsize>(n));
            second.read(y.data(), static_cast<std::streamsize>(n));
            // The chunk stays within both measured sizes, so a short read here is a real failure
            // and not the end of a file.
            if (!first || !second) throw std::runtime_error("cannot read " + a + " or " + b);
            const auto d =
                std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin());
            if (d.first != x.begin() + static_cast<std::ptrdiff_t>(n))
                return at + static_cast<std::uint64_t>(d.first - x.begin());
        }
        // A run inside an earlier one has a smaller end: after [0, 100), a run [20, 50) must not
        // pull the mark back to 50.
        done = std::max(done, to);
    }
    // Reached only when the common part is equal, so sizes 10 and 12 give 10.
    if (sizeA != sizeB) return std::min(sizeA, sizeB);
    return std::nullopt;
}

void writeRange(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    // Opening for both in and out keeps the other bytes; out alone would truncate the file.
    std::fstream out(fsPath(path), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool exists(const std::string& path) { return fs::exists(fsPath(path)); }

}  // namespace orvane::test
