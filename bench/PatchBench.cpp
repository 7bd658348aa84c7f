// Patch export and import on a sparse small image against the bare reads and writes of the same
// regions (the baselines): the ratio shows what the codec and the checks cost on top. Run with
// --benchmark_filter='Raw|Patch' --benchmark_enable_random_interleaving --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/image/ImageSize.h"
#include "core/journal/Journal.h"
#include "core/patch/AddressList.h"
#include "core/patch/Lzw.h"
#include "core/patch/Patch.h"

namespace {

using namespace orvane::core;

struct Setup {
    std::string dir, image, rawTarget;
    Setup() {
        std::string pattern = "/tmp/orvane-patch-bench-XXXXXX";
        dir = ::mkdtemp(pattern.data());
        image = dir + "/image.iso";
        // The raw baselines write into an image of their own: the image the patches are made
        // from must keep its content, or later imports would write what is there already.
        rawTarget = dir + "/raw.iso";
        const int raw = ::open(rawTarget.c_str(), O_RDWR | O_CREAT, 0644);
        (void)!::ftruncate(raw, static_cast<off_t>(kSmallImageSize));
        ::close(raw);
        const int fd = ::open(image.c_str(), O_RDWR | O_CREAT, 0644);
        (void)!::ftruncate(fd, static_cast<off_t>(kSmallImageSize));
        // Table-like content in the regions, so that compression has something to do.
        std::vector<std::uint8_t> record(56);
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<std::uint8_t>(i * 7);
        const auto entries = patch::parseAddressList(patch::addressListResource());
        for (const auto& e : *entries) {
            for (std::uint64_t at = e.imageStart; at + 56 <= e.imageEnd; at += 112)
                (void)!::pwrite(fd, record.data(), 56, static_cast<off_t>(at));
        }
        ::close(fd);
    }
    // Left behind by nothing: the directory goes when the run ends normally.
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    static Setup& setup() {
        static Setup s;
        return s;
    }
};

// The baselines do the same transfers as export and import, without the codec: every region
// read into one buffer (export), and every region read, then written, then synced (import).
std::vector<patch::AddressEntry> entries() {
    return *patch::parseAddressList(patch::addressListResource());
}

// Every region of the list between the image `fd` and `buffer`, as a patch lays them out.
void readRegions(int fd, const std::vector<patch::AddressEntry>& list, std::uint8_t* buffer) {
    (void)!::pread(fd, buffer, patch::kFixedBlockBytes, patch::kFixedBlockOffset);
    for (const auto& e : list)
        (void)!::pread(fd, buffer + e.patchStart, e.imageEnd - e.imageStart,
                       static_cast<off_t>(e.imageStart));
}
void writeRegions(int fd, const std::vector<patch::AddressEntry>& list,
                  const std::uint8_t* buffer) {
    (void)!::pwrite(fd, buffer, patch::kFixedBlockBytes, patch::kFixedBlockOffset);
    for (const auto& e : list)
        (void)!::pwrite(fd, buffer + e.patchStart, e.imageEnd - e.imageStart,
                        static_cast<off_t>(e.imageStart));
}

void BM_RawRegionReads(benchmark::State& state) {
    const auto list = entries();
    std::vector<std::uint8_t> work(patch::kWorkFileBytes);
    for (auto _ : state) {
        const int fd = ::open(Setup::setup().image.c_str(), O_RDONLY);
        readRegions(fd, list, work.data());
        ::close(fd);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_RawRegionReads)->Unit(benchmark::kMillisecond);

void BM_RawRegionReadsWritesAndSync(benchmark::State& state) {
    const auto list = entries();
    std::vector<std::uint8_t> saved(patch::kWorkFileBytes), work(patch::kWorkFileBytes);
    int round = 0;
    for (auto _ : state) {
        std::fill(work.begin(), work.end(), static_cast<std::uint8_t>(round++ % 2 ? 0x5A : 0));
        const int fd = ::open(Setup::setup().rawTarget.c_str(), O_RDWR);
        readRegions(fd, list, saved.data());
        writeRegions(fd, list, work.data());
        ::fdatasync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_RawRegionReadsWritesAndSync)->Unit(benchmark::kMillisecond);

// The floor of an import: the same reads, writes and sync of the image, and before them what a
// journal must hold to take the import back (every region's bytes before and after) written
// to a file of its own and synced, then a few bytes more synced once the image is.
void BM_RawImportFloor(benchmark::State& state) {
    const auto list = entries();
    std::vector<std::uint8_t> saved(patch::kWorkFileBytes), work(patch::kWorkFileBytes);
    const std::string journalFile = Setup::setup().dir + "/raw.journal";
    int round = 0;
    for (auto _ : state) {
        std::fill(work.begin(), work.end(), static_cast<std::uint8_t>(round++ % 2 ? 0x5A : 0));
        const int fd = ::open(Setup::setup().rawTarget.c_str(), O_RDWR);
        readRegions(fd, list, saved.data());
        const int journal = ::open(journalFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        (void)!::pwrite(journal, saved.data(), saved.size(), 0);
        (void)!::pwrite(journal, work.data(), work.size(), static_cast<off_t>(saved.size()));
        ::fdatasync(journal);
        writeRegions(fd, list, work.data());
        ::fdatasync(fd);
        (void)!::pwrite(journal, work.data(), 45, static_cast<off_t>(2 * saved.size()));
        ::fdatasync(journal);
        ::close(journal);
        ::close(fd);
    }
}
BENCHMARK(BM_RawImportFloor)->Unit(benchmark::kMillisecond);

// The floor of an export: the same reads of the regions and the compression of the bytes they
// give, in this process, without the patch's trailer, checksum or file.
void BM_RawExportFloor(benchmark::State& state) {
    const auto list = entries();
    std::vector<std::uint8_t> work(patch::kWorkFileBytes);
    for (auto _ : state) {
        const int fd = ::open(Setup::setup().image.c_str(), O_RDONLY);
        readRegions(fd, list, work.data());
        ::close(fd);
        benchmark::DoNotOptimize(lzw::compress(work).data());
    }
}
BENCHMARK(BM_RawExportFloor)->Unit(benchmark::kMillisecond);

void BM_PatchExport(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(patch::exportPatch(Setup::setup().image, Setup::setup().dir).ok);
}
BENCHMARK(BM_PatchExport)->Unit(benchmark::kMillisecond);

void BM_PatchImport(benchmark::State& state) {
    // Into an image of its own, alternating between two patches, so that every import changes
    // every region (an import that changes nothing writes nothing). The journal is emptied
    // between rounds, outside the timing, so that it does not fill the disk.
    const std::string dir = Setup::setup().dir, target = dir + "/target.iso";
    const std::string patches[2] = {dir + "/a.patch", dir + "/b.patch"};
    static const bool made = [&] {
        const int fd = ::open(target.c_str(), O_RDWR | O_CREAT, 0644);
        (void)!::ftruncate(fd, static_cast<off_t>(kSmallImageSize));
        ::close(fd);
        return patch::exportPatch(Setup::setup().image, dir, {.patchPath = patches[0]}).ok &&
               patch::exportPatch(target, dir, {.patchPath = patches[1]}).ok;
    }();
    if (!made) state.SkipWithError("export failed");
    // Kept across the runs the library makes of this function: the target holds what the last
    // import of any run wrote, and the next import must bring the other patch.
    static int round = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            patch::importPatch(target, dir, {.patchPath = patches[round++ % 2]}).ok);
        state.PauseTiming();
        // An import that wrote nothing measures nothing: each must have been one journaled edit
        // of every region of the address list.
        const auto written =
            journal::readNewest(dir, target, {journal::Reach::For::Edits, 1}).entries;
        if (written.size() != 1 || written.front().bytesWritten < patch::kWorkFileBytes / 2) {
            state.SkipWithError("an import changed (almost) nothing: the two patches are alike");
            break;
        }
        // Back to the journal's header alone: the next import appends to a journal that is
        // there, as every import but a first one does.
        std::filesystem::resize_file(journal::journalPath(dir, target), written.front().offset);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PatchImport)->Unit(benchmark::kMillisecond);

}  // namespace
