#include "patch/Patch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "image/ImageFile.h"
#include "image/ImageSize.h"
#include "image/WriteAll.h"
#include "journal/Edit.h"
#include "patch/AddressList.h"
#include "patch/Crc32.h"

namespace orvane::core::patch {
namespace {

constexpr std::size_t kLargestRegion = 65'535;

// One stretch the patch carries: `length` bytes at image position `image` (before the base) are
// bytes [work, work + length) of the expanded patch.
struct Region {
    std::uint64_t image;
    std::size_t work, length;
};

// Room for the expanded patch without zero-filling it first: every byte gets written anyway.
using Buffer = std::unique_ptr<std::uint8_t[]>;
Buffer makeBuffer(std::size_t bytes) { return Buffer(new std::uint8_t[bytes]); }

PatchResult fail(PatchResult r, std::string message) {
    r.ok = false;
    r.messages.push_back(std::move(message));
    return r;
}

std::string inDir(const std::string& dir, const char* name) {
    return dir.empty() ? name : dir + "/" + name;
}

// The fixed block and the 532 regions, checked: each region fits the work file and the copy
// size limit, as long in the image as in the patch. Nothing when the list is not usable.
std::optional<std::vector<Region>> regionsOf(std::string_view list) {
    if (list.empty()) list = addressListResource();
    const auto entries = parseAddressList(list);
    if (!entries) return std::nullopt;
    std::vector<Region> regions{{kFixedBlockOffset, 0, kFixedBlockBytes}};
    for (const AddressEntry& e : *entries) {
        const bool sane = e.imageEnd > e.imageStart &&
                          e.imageEnd - e.imageStart <= kLargestRegion &&
                          e.patchEnd - e.patchStart == e.imageEnd - e.imageStart &&
                          e.patchStart >= kFixedBlockBytes && e.patchEnd <= kWorkFileBytes;
        if (!sane) return std::nullopt;
        regions.push_back({e.imageStart, e.patchStart, e.imageEnd - e.imageStart});
    }
    return regions;
}

// The image positions of a list hold for the smaller image; in the larger one the game data
// lies 0xC0000000 further on, so that a patch moves between the two kinds of image. Refuses
// any other size, and a list with a region beyond the end of the image.
std::optional<std::string> checkImage(const ImageFile& image, const std::vector<Region>& regions,
                                      std::uint64_t& base) {
    const std::uint64_t size = image.size().value_or(0);
    const std::int64_t b = baseOffsetForSize(size);
    if (b < 0) return message::kWrongSize + wrongSizeReason(size);
    base = static_cast<std::uint64_t>(b);
    for (const Region& r : regions) {
        if (base + r.image + r.length > size) return std::string(message::kBadAddressLine);
    }
    return std::nullopt;
}

void report(const Progress& progress, std::size_t region) {
    // The fixed block is not counted; entry i of the list reports i × 100 div 532.
    if (progress && region > 0) progress(static_cast<int>((region - 1) * 100 / kAddressEntries));
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// ---------------------------------------------------------------------------------------------
// Reading a patch.

struct LoadedPatch {
    Buffer work;
    bool checksummed = false;
};

// Reads, expands and verifies the patch at `path`. The output stops one byte past the expected
// size and the input at the longest valid patch, so that neither a crafted stream nor a huge
// file costs more than that. Only regular files are read.
std::optional<LoadedPatch> loadPatch(const std::string& path, PatchResult& r) {
    auto refuse = [&r](const char* message) {
        r.messages.emplace_back(message);
        return std::nullopt;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return refuse(errno == ENOENT || errno == ENOTDIR ? message::kPatchMissing
                                                          : message::kReadPatch);
    if (!S_ISREG(st.st_mode)) return refuse(message::kPatchNotFile);
    // Non-blocking, so that a file swapped for a pipe after the check cannot hang us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(message::kReadPatch);
    std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refuse(message::kPatchNotFile);

    bool readError = false;
    lzw::Decompressor d(
        [fd, &readError](std::uint8_t* into, std::size_t size) -> std::size_t {
            for (;;) {
                const ssize_t n = ::read(fd, into, size);
                if (n >= 0) return static_cast<std::size_t>(n);
                if (errno != EINTR) {
                    readError = true;
                    return 0;
                }
            }
        },
        nullptr, kLongestPatch);
    LoadedPatch patch{makeBuffer(kWorkFileBytes + 1)};
    const std::size_t expanded = d.read({patch.work.get(), kWorkFileBytes + 1});
    if (readError) return refuse(message::kReadPatch);
    if (expanded != kWorkFileBytes || !d.endedByEndCode() || d.repairs() != 0 ||
        d.packetsAfterEnd() != 0)
        return refuse(message::kCorruptPatch);

    std::uint8_t trailer[kTrailerBytes - 1];
    const std::size_t got = d.terminated() ? d.readTrailing(trailer, sizeof trailer) : 0;
    if (readError) return refuse(message::kReadPatch);
    if (got == 0) return patch;  // made elsewhere: no checksum to check
    if (got != sizeof trailer || std::memcmp(trailer, kTrailerTag, 4) != 0 ||
        trailer[4] != kTrailerVersion)
        return refuse(message::kCorruptPatch);
    const std::uint32_t stored = trailer[5] | trailer[6] << 8 | trailer[7] << 16 |
                                 static_cast<std::uint32_t>(trailer[8]) << 24;
    if (stored != crc32({patch.work.get(), kWorkFileBytes})) return refuse(message::kCorruptPatch);
    patch.checksummed = true;
    return patch;
}

// ---------------------------------------------------------------------------------------------
// Writing a patch: to a private file in the same directory, renamed over the old one when
// complete, so that a failed export leaves the old patch whole and two exports never mix.

bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = dir + (slash == std::string::npos ? "/." : ".") + name + ".part-" +
               std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = writeAllTo(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace

std::vector<std::uint8_t> makePatchStream(std::span<const std::uint8_t> work) {
    std::vector<std::uint8_t> stream = lzw::compress(work);
    const std::uint32_t crc = crc32(work);
    stream.push_back(0);
    stream.insert(stream.end(), std::begin(kTrailerTag), std::end(kTrailerTag));
    stream.push_back(kTrailerVersion);
    for (int shift = 0; shift < 32; shift += 8)
        stream.push_back(static_cast<std::uint8_t>(crc >> shift));
    return stream;
}

PatchResult exportPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options) {
    PatchResult r;
    const auto regions = regionsOf(options.addressList);
    if (!regions) return fail(r, message::kBadAddressLine);
    const std::string patchPath =
        options.patchPath.empty() ? inDir(workDir, kPatchFileName) : options.patchPath;
    struct stat st {};
    if (::stat(patchPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(r, message::kPatchNotFile);
    if (sameFile(imagePath, patchPath)) return fail(r, message::kSameFile);

    auto image = ImageFile::open(imagePath, OpenMode::Read);
    if (!image) return fail(r, message::kOpenIso);
    std::uint64_t base = 0;
    if (auto refusal = checkImage(*image, *regions, base)) return fail(r, *refusal);

    const Buffer work = makeBuffer(kWorkFileBytes);
    for (std::size_t i = 0; i < regions->size(); ++i) {
        const Region& g = (*regions)[i];
        if (!image->read(base + g.image, {work.get() + g.work, g.length}))
            return fail(r, message::kReadIso);
        report(options.progress, i);
    }
    image.reset();

    if (!replaceFile(patchPath, makePatchStream({work.get(), kWorkFileBytes})))
        return fail(r, message::kWritePatch);
    r.ok = true;
    return r;
}

PatchResult importPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options) {
    PatchResult r;
    const auto regions = regionsOf(options.addressList);
    if (!regions) return fail(r, message::kBadAddressLine);
    const std::string patchPath =
        options.patchPath.empty() ? inDir(workDir, kPatchFileName) : options.patchPath;
    if (sameFile(imagePath, patchPath)) return fail(r, message::kSameFile);

    // The whole patch is read and verified before the image is even opened.
    const auto patch = loadPatch(patchPath, r);
    if (!patch) return r;

    auto image = ImageFile::open(imagePath, OpenMode::ReadWrite);
    if (!image) return fail(r, message::kOpenIso);
    std::uint64_t base = 0;
    if (auto refusal = checkImage(*image, *regions, base)) return fail(r, *refusal);

    // One journaled edit: what every region holds now is kept (in the journal too), so that a
    // failed write is taken back and the import can be undone later.
    const std::string patchName = patchPath.substr(patchPath.rfind('/') + 1);
    journal::Edit edit(*image, workDir, "patch import " + patchName);
    const std::uint8_t* const work = patch->work.get();
    for (std::size_t i = 0; i < regions->size(); ++i) {
        const Region& g = (*regions)[i];
        if (!edit.add(base + g.image, {work + g.work, g.length})) return fail(r, message::kReadIso);
        report(options.progress, i);
    }
    const journal::CommitResult written = edit.commit();
    if (written.journalFailed) return fail(r, message::kJournal + written.error);
    if (!written.ok)
        return fail(r, written.restored ? message::kWriteIso : message::kWriteIsoPartly);
    if (!image->close()) return fail(r, message::kWriteIsoPartly);
    r.ok = true;
    r.checksummed = patch->checksummed;
    return r;
}

}  // namespace orvane::core::patch
