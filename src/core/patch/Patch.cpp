#include "patch/Patch.h"

#include <cstdio>
#include <optional>
#include <span>

#include "image/ImageFile.h"
#include "image/ImageSize.h"
#include "patch/AddressList.h"
#include "patch/Lzw.h"
#include "text/Gbk.h"

namespace orvane::core::patch {
namespace {

constexpr std::size_t kLargestRegion = 65'535;

std::string inDir(const std::string& dir, const char* name) {
    return dir.empty() ? name : dir + "/" + name;
}

PatchResult fail(PatchResult r, const char* message) {
    r.ok = false;
    r.messages.emplace_back(message);
    return r;
}

// The image positions of a list hold for the smaller image; in the larger one the game data
// lies 0xC0000000 further on, so that a patch moves between the two kinds of image.
std::uint64_t baseOf(const ImageFile& image) {
    return image.size().value_or(0) == kLargeImageSize ? kLargeImageBase : 0;
}

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Writes the address list into Temp.dat, then reads it back from there. The messages of a
// failed step are added to `r`; an empty optional means the operation ends.
std::optional<std::vector<AddressEntry>> loadAddressList(const std::string& tempPath,
                                                         std::string_view list, PatchResult& r) {
    if (list.empty()) list = addressListResource();
    if (list.empty())
        r.messages.emplace_back(message::kReadAddress);
    else if (!writeFile(tempPath, std::span(reinterpret_cast<const std::uint8_t*>(list.data()),
                                            list.size()))) {
        r.messages.emplace_back(message::kCreateAddress);
    }
    const auto text = readFileBytes(tempPath);
    if (!text) {
        r.messages.emplace_back(message::kLoadAddress);
        std::remove(tempPath.c_str());
        return std::nullopt;
    }
    auto entries = parseAddressList(*text);
    // Every region must fit the work file and the copy buffer before a single byte moves.
    if (entries) {
        for (const AddressEntry& e : *entries) {
            const bool sane = e.imageEnd > e.imageStart &&
                              e.imageEnd - e.imageStart <= kLargestRegion &&
                              e.patchEnd - e.patchStart == e.imageEnd - e.imageStart &&
                              e.patchStart >= kFixedBlockBytes && e.patchEnd <= kWorkFileBytes;
            if (!sane) entries.reset();
            if (!entries) break;
        }
    }
    if (!entries) r.messages.emplace_back(message::kBadAddressLine);
    return entries;
}

void report(const Progress& progress, int i) {
    if (progress) progress(i * 100 / kAddressEntries);
}

}  // namespace

PatchResult exportPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options) {
    PatchResult r;
    auto image = ImageFile::open(imagePath, OpenMode::Read);
    if (!image) return fail(r, message::kOpenIso);
    const std::uint64_t base = baseOf(*image);
    const std::string work = inDir(workDir, kWorkFileName), temp = inDir(workDir, kAddressFileName);
    const std::string patch =
        options.patchPath.empty() ? inDir(workDir, kPatchFileName) : options.patchPath;

    std::FILE* backup = std::fopen(work.c_str(), "wb");
    if (!backup) return fail(r, message::kBackupFile);
    const auto entries = loadAddressList(temp, options.addressList, r);
    if (!entries) {
        std::fclose(backup);
        return r;
    }

    std::vector<std::uint8_t> data(kWorkFileBytes, 0);
    image->read(base + kFixedBlockOffset, std::span(data.data(), kFixedBlockBytes));
    for (int i = 0; i < kAddressEntries; ++i) {
        const AddressEntry& e = (*entries)[static_cast<std::size_t>(i)];
        image->read(base + e.imageStart,
                    std::span(data.data() + e.patchStart, e.imageEnd - e.imageStart));
        report(options.progress, i);
    }
    image.reset();
    const bool written = std::fwrite(data.data(), 1, data.size(), backup) == data.size();
    if (std::fclose(backup) != 0 || !written) return fail(r, message::kBackupFile);
    std::remove(temp.c_str());

    const bool compressed = lzw::compressFile(work, patch, nullptr);
    std::remove(work.c_str());
    if (!compressed) return fail(r, message::kWritePatch);
    r.ok = true;
    return r;
}

PatchResult importPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options) {
    PatchResult r;
    auto image = ImageFile::open(imagePath, OpenMode::Write);
    if (!image) return fail(r, message::kOpenIso);
    const std::uint64_t base = baseOf(*image);
    const std::string work = inDir(workDir, kWorkFileName), temp = inDir(workDir, kAddressFileName);
    const std::string patch =
        options.patchPath.empty() ? inDir(workDir, kPatchFileName) : options.patchPath;

    // Expand and check everything first: a damaged patch must never reach the image.
    std::vector<std::uint8_t> data;
    if (const auto stream = readFileBytes(patch)) {
        lzw::Expansion e = lzw::decompress(
            std::span(reinterpret_cast<const std::uint8_t*>(stream->data()), stream->size()));
        if (!e.endCode || e.repairs != 0 || e.bytes.size() != kWorkFileBytes)
            return fail(r, message::kCorruptPatch);
        if (!writeFile(work, e.bytes)) return fail(r, message::kBackupFile);
        data = std::move(e.bytes);
    } else {
        // No patch: a work file left by an earlier run stands in for it, if it is whole.
        const auto existing = readFileBytes(work);
        if (!existing) return fail(r, message::kBackupFile);
        if (existing->size() != kWorkFileBytes) return fail(r, message::kCorruptPatch);
        data.assign(existing->begin(), existing->end());
    }
    const auto entries = loadAddressList(temp, options.addressList, r);
    if (!entries) return r;

    bool ok = image->write(base + kFixedBlockOffset, std::span(data.data(), kFixedBlockBytes));
    for (int i = 0; ok && i < kAddressEntries; ++i) {
        const AddressEntry& e = (*entries)[static_cast<std::size_t>(i)];
        ok = image->write(base + e.imageStart,
                          std::span(data.data() + e.patchStart, e.imageEnd - e.imageStart));
        report(options.progress, i);
    }
    image.reset();
    if (!ok) return fail(r, message::kWriteIso);
    std::remove(temp.c_str());
    std::remove(work.c_str());
    r.ok = true;
    return r;
}

}  // namespace orvane::core::patch
