#include "core/patch/Patch.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "core/base/Crc32.h"
#include "core/files/OutputFile.h"
#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"
#include "core/journal/Edit.h"
#include "core/patch/AddressList.h"
#include "core/platform/Files.h"

namespace orvane::core::patch {
namespace {

constexpr std::size_t kLargestRegion = 65'535;

// One stretch the patch carries: `length` bytes at image position `image` (before the base) are
// bytes [work, work + length) of the expanded patch.
struct Region {
    std::uint64_t image;
    std::size_t work, length;
};

PatchResult fail(PatchResult r, std::string message) {
    r.ok = false;
    r.messages.push_back(std::move(message));
    return r;
}

std::string inDir(const std::string& dir, const char* name) {
    return dir.empty() ? name : dir + "/" + name;
}

// The fixed block and the 532 regions, checked: each region fits the copy size limit, is as
// long in the image as in the patch and starts in the patch where the one before it ends, the
// last ending with the work file. So the regions in their order are the expanded patch, which
// export and import stream region by region. Nothing when the list is not usable.
std::optional<std::vector<Region>> regionsOf(std::string_view list) {
    if (list.empty()) list = addressListResource();
    const auto entries = parseAddressList(list);
    if (!entries) return std::nullopt;
    std::vector<Region> regions{{kFixedBlockOffset, 0, kFixedBlockBytes}};
    for (const AddressEntry& e : *entries) {
        const bool sane = e.imageEnd > e.imageStart &&
                          e.imageEnd - e.imageStart <= kLargestRegion &&
                          e.patchEnd - e.patchStart == e.imageEnd - e.imageStart &&
                          e.patchStart == regions.back().work + regions.back().length &&
                          e.patchEnd <= kWorkFileBytes;
        if (!sane) return std::nullopt;
        regions.push_back({e.imageStart, e.patchStart, e.imageEnd - e.imageStart});
    }
    if (regions.back().work + regions.back().length != kWorkFileBytes) return std::nullopt;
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

// ---------------------------------------------------------------------------------------------
// Reading a patch.

// The expanded patch as the bytes of each region, in the order of `regions`: expanded straight
// into the buffers the import hands to its journal entry.
struct LoadedPatch {
    std::vector<std::vector<std::uint8_t>> pieces;
    bool checksummed = false;
};

// Reads, expands and verifies the patch at `path`. The output stops one byte past the expected
// size and the input at the longest valid patch, so that neither a crafted stream nor a huge
// file costs more than that. Only regular files are read.
std::optional<LoadedPatch> loadPatch(const std::string& path, const std::vector<Region>& regions,
                                     PatchResult& r) {
    auto refuse = [&r](std::string message) {
        r.messages.push_back(std::move(message));
        return std::nullopt;
    };
    const platform::PathInfo info = platform::inspect(path);
    if (info.failure != platform::Failure::None) return refuse(fileProblem(path, info.failure));
    if (!info.regular) return refuse(fileProblem(path, platform::Failure::NotRegular));
    // Checked again on the open file, which never waits for a pipe: a file swapped for a pipe
    // after the check cannot hang us.
    platform::OpenOptions options;
    options.regularOnly = true;
    platform::Failure why = platform::Failure::None;
    auto file = platform::File::open(path, options, &why);
    if (!file) return refuse(fileProblem(path, why));

    bool readError = false;
    std::uint64_t position = 0;
    lzw::Decompressor d(
        [&file, &position, &readError](std::uint8_t* into, std::size_t size) -> std::size_t {
            const auto n = file->readSome(position, into, size);
            if (!n) {
                readError = true;
                return 0;
            }
            position += *n;
            return *n;
        },
        nullptr, kLongestPatch);
    LoadedPatch patch;
    patch.pieces.reserve(regions.size());
    std::uint32_t crc = 0;
    bool whole = true;  // every region expanded in full
    for (const Region& g : regions) {
        std::vector<std::uint8_t>& piece = patch.pieces.emplace_back(g.length);
        if (d.read(piece) != g.length) {
            whole = false;
            break;
        }
        crc = crc32(piece, crc);
    }
    // Nothing may follow the last region: one byte more is asked for.
    std::uint8_t beyond = 0;
    if (whole && d.read({&beyond, 1}) != 0) whole = false;
    if (readError) return refuse(fileProblem(path, platform::Failure::Other));
    if (!whole || !d.endedByEndCode() || d.repairs() != 0 || d.packetsAfterEnd() != 0)
        return refuse(path + message::kCorruptPatch);

    std::uint8_t trailer[kTrailerBytes - 1];
    const std::size_t got = d.terminated() ? d.readTrailing(trailer, sizeof trailer) : 0;
    if (readError) return refuse(fileProblem(path, platform::Failure::Other));
    if (got == 0) return patch;  // made elsewhere: no checksum to check
    if (got != sizeof trailer || std::memcmp(trailer, kTrailerTag, 4) != 0 ||
        trailer[4] != kTrailerVersion)
        return refuse(path + message::kCorruptPatch);
    // The trailer ends a patch: bytes after it (two patches joined, a file written over a
    // longer one) are not a patch this program made, nor is a file longer than any patch.
    std::uint8_t more = 0;
    if (d.readTrailing(&more, 1) != 0 || file->size().value_or(0) > kLongestPatch)
        return refuse(path + message::kCorruptPatch);
    if (readError) return refuse(fileProblem(path, platform::Failure::Other));
    std::uint32_t stored = 0;
    for (int i = 3; i >= 0; --i) stored = stored << 8 | static_cast<std::uint32_t>(trailer[5 + i]);
    if (stored != crc) return refuse(path + message::kCorruptPatch);
    patch.checksummed = true;
    return patch;
}

}  // namespace

void PatchView::overlay(std::uint64_t at, std::span<std::uint8_t> bytes) const {
    if (!m_stretches) return;  // a view made by no reading holds nothing
    const std::uint64_t end = at + bytes.size();
    for (const Stretch& s : *m_stretches) {
        const std::uint64_t from = std::max(at, s.image);
        const std::uint64_t to = std::min(end, s.image + s.bytes.size());
        if (from >= to) continue;
        std::memcpy(bytes.data() + (from - at), s.bytes.data() + (from - s.image),
                    static_cast<std::size_t>(to - from));
    }
}

std::optional<PatchView> readPatch(const std::string& patchPath, const PatchOptions& options,
                                   PatchResult& r) {
    const auto regions = regionsOf(options.addressList);
    if (!regions) {
        r.messages.emplace_back(message::kBadAddressLine);
        return std::nullopt;
    }
    auto patch = loadPatch(patchPath, *regions, r);
    if (!patch) return std::nullopt;
    if (!patch->checksummed && !options.unchecked) {
        r.messages.push_back(patchPath + message::kUnchecked);
        return std::nullopt;
    }
    PatchView view;
    view.m_checksummed = patch->checksummed;
    auto stretches = std::make_shared<std::vector<PatchView::Stretch>>();
    stretches->reserve(regions->size());
    for (std::size_t i = 0; i < regions->size(); ++i)
        stretches->push_back({(*regions)[i].image, std::move(patch->pieces[i])});
    view.m_stretches = std::move(stretches);
    r.ok = true;
    return view;
}

namespace {
// The trailer after the stream's last packet, for expanded bytes of CRC-32 `crc`.
void appendTrailer(std::vector<std::uint8_t>& stream, std::uint32_t crc) {
    stream.push_back(0);
    stream.insert(stream.end(), std::begin(kTrailerTag), std::end(kTrailerTag));
    stream.push_back(kTrailerVersion);
    for (int shift = 0; shift < 32; shift += 8)
        stream.push_back(static_cast<std::uint8_t>(crc >> shift));
}
}  // namespace

std::vector<std::uint8_t> makePatchStream(std::span<const std::uint8_t> work) {
    std::vector<std::uint8_t> stream = lzw::compress(work);
    appendTrailer(stream, crc32(work));
    return stream;
}

PatchResult exportPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options) {
    PatchResult r;
    const auto regions = regionsOf(options.addressList);
    if (!regions) return fail(r, message::kBadAddressLine);
    const std::string patchPath =
        options.patchPath.empty() ? inDir(workDir, kPatchFileName) : options.patchPath;
    if (platform::sameFile(imagePath, patchPath)) return fail(r, patchPath + message::kSameFile);
    const platform::PathInfo there = platform::inspect(patchPath);
    if (there.failure == platform::Failure::None && !there.regular)
        return fail(r, fileProblem(patchPath, platform::Failure::NotRegular));
    if (auto problem = outputProblem(patchPath, {{imagePath}, options.force}))
        return fail(r, *problem);

    auto image = ImageFile::open(imagePath, OpenMode::Read);
    if (!image) return fail(r, message::kOpenIso);
    std::uint64_t base = 0;
    if (auto refusal = checkImage(*image, *regions, base)) return fail(r, *refusal);

    // Region by region through one small buffer, which stays in the cache between the read,
    // the checksum and the compression: the expanded patch is never held whole.
    lzw::Compressor compressor;
    std::vector<std::uint8_t>& stream = compressor.output();
    stream.reserve(kLongestPatch);  // never moved as it grows; untouched room costs nothing
    std::size_t largest = 0;
    for (const Region& g : *regions) largest = std::max(largest, g.length);
    const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[largest]);
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < regions->size(); ++i) {
        const Region& g = (*regions)[i];
        const std::span<const std::uint8_t> bytes{piece.get(), g.length};
        if (!image->read(base + g.image, {piece.get(), g.length}))
            return fail(r, imagePath + message::kReadIso);
        crc = crc32(bytes, crc);
        compressor.feed(bytes);
        report(options.progress, i);
    }
    image.reset();
    compressor.finish();
    appendTrailer(stream, crc);

    // To a private file beside the patch, put in its place only when whole: a failed export
    // leaves the old patch as it was, and two exports never mix.
    std::string error;
    auto out = OutputFile::create(patchPath, {{imagePath}, options.force}, error);
    if (!out) return fail(r, error);
    // A full disk or a failed write: the patch's path and the reason, as every output says.
    if (!out->write(stream) || !out->commit()) return fail(r, out->error());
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
    if (platform::sameFile(imagePath, patchPath)) return fail(r, patchPath + message::kSameFile);

    // The whole patch is read and verified before the image is even opened.
    auto patch = loadPatch(patchPath, *regions, r);
    if (!patch) return r;
    if (!patch->checksummed && !options.unchecked) return fail(r, patchPath + message::kUnchecked);

    auto image = ImageFile::open(imagePath, OpenMode::ReadWrite);
    if (!image) return fail(r, message::kOpenIso);
    std::uint64_t base = 0;
    if (auto refusal = checkImage(*image, *regions, base)) return fail(r, *refusal);

    // One journaled edit: what every region holds now is kept (in the journal too), so that a
    // failed write is taken back and the import can be undone later.
    const std::string patchName = options.name.empty()
                                      ? patchPath.substr(platform::lastSeparator(patchPath) + 1)
                                      : options.name;
    journal::Edit edit(*image, workDir, "patch import " + patchName);
    for (std::size_t i = 0; i < regions->size(); ++i) {
        const Region& g = (*regions)[i];
        if (!edit.add(base + g.image, std::move(patch->pieces[i])))
            return fail(r, imagePath + message::kReadIso);
        report(options.progress, i);
    }
    const journal::CommitResult written = edit.commit();
    if (written.journalFailed) return fail(r, message::kJournal + written.error);
    if (!written.ok)
        return fail(r,
                    imagePath + (written.restored ? message::kWriteIso : message::kWriteIsoPartly));
    if (!image->close()) return fail(r, imagePath + message::kWriteIsoPartly);
    r.ok = true;
    r.checksummed = patch->checksummed;
    return r;
}

}  // namespace orvane::core::patch
