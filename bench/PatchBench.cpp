// Patch export and import on a sparse small image against the bare reads and writes of the same
// regions (the baselines): the ratio shows what the codec and the checks cost on top. Run with
// --benchmark_filter='Raw|Patch' --benchmark_enable_random_interleaving --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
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
struct ImportFloor {
    std::vector<patch::AddressEntry> list = entries();
    std::vector<std::uint8_t> saved = std::vector<std::uint8_t>(patch::kWorkFileBytes);
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(patch::kWorkFileBytes);
    std::string journalFile = Setup::setup().dir + "/raw.journal";
    int round = 0;

    void once() {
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
};

void BM_RawImportFloor(benchmark::State& state) {
    ImportFloor floor;
    for (auto _ : state) floor.once();
}
BENCHMARK(BM_RawImportFloor)->Unit(benchmark::kMillisecond);

// The floor of an export: the same reads of the regions and the compression of the bytes they
// give, in this process, without the patch's trailer, checksum or file.
void exportFloorOnce(const std::vector<patch::AddressEntry>& list,
                     std::vector<std::uint8_t>& work) {
    const int fd = ::open(Setup::setup().image.c_str(), O_RDONLY);
    readRegions(fd, list, work.data());
    ::close(fd);
    benchmark::DoNotOptimize(lzw::compress(work).data());
}

void BM_RawExportFloor(benchmark::State& state) {
    const auto list = entries();
    std::vector<std::uint8_t> work(patch::kWorkFileBytes);
    for (auto _ : state) exportFloorOnce(list, work);
}
BENCHMARK(BM_RawExportFloor)->Unit(benchmark::kMillisecond);

bool exportOnce() { return patch::exportPatch(Setup::setup().image, Setup::setup().dir).ok; }

void BM_PatchExport(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(exportOnce());
}
BENCHMARK(BM_PatchExport)->Unit(benchmark::kMillisecond);

// Imports into an image of its own, alternating between two patches, so that every import
// changes every region (an import that changes nothing writes nothing).
struct Importer {
    std::string dir = Setup::setup().dir;
    std::string target = dir + "/target.iso";
    std::string patches[2] = {dir + "/a.patch", dir + "/b.patch"};
    // Kept across the runs the library makes: the target holds what the last import of any
    // run wrote, and the next import must bring the other patch.
    static inline int round = 0;

    Importer() {
        static const bool made = [this] {
            const int fd = ::open(target.c_str(), O_RDWR | O_CREAT, 0644);
            (void)!::ftruncate(fd, static_cast<off_t>(kSmallImageSize));
            ::close(fd);
            return patch::exportPatch(Setup::setup().image, dir, {.patchPath = patches[0]}).ok &&
                   patch::exportPatch(target, dir, {.patchPath = patches[1]}).ok;
        }();
        ready = made;
    }
    bool ready = false;

    bool once() { return patch::importPatch(target, dir, {.patchPath = patches[round++ % 2]}).ok; }
    // Outside the timing. An import that wrote nothing measures nothing: each must have been
    // one journaled edit of every region of the address list. Then back to the journal's
    // header alone, so that it does not fill the disk: the next import appends to a journal
    // that is there, as every import but a first one does.
    std::string checkAndEmptyJournal() const {
        const auto written =
            journal::readNewest(dir, target, {journal::Reach::For::Edits, 1}).entries;
        if (written.size() != 1 || written.front().bytesWritten < patch::kWorkFileBytes / 2)
            return "an import changed (almost) nothing: the two patches are alike";
        std::filesystem::resize_file(journal::journalPath(dir, target), written.front().offset);
        return "";
    }
};

void BM_PatchImport(benchmark::State& state) {
    Importer importer;
    if (!importer.ready) state.SkipWithError("export failed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(importer.once());
        state.PauseTiming();
        if (const std::string error = importer.checkAndEmptyJournal(); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PatchImport)->Unit(benchmark::kMillisecond);

// The same pairs measured side by side: each iteration runs the operation and its floor, in
// turn first, and `ratio` is the operation's time over the floor's summed over the run. A
// shared machine's load and the wait on the disk then fall on both alike (what ran while one
// waited for its sync cools the caches for whichever comes next), which separate runs of the
// two cannot promise. The time shown is the operation's alone.
double cpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double wallMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// `tidy` runs after each operation, outside both times; it returns an error or "".
template <typename Operation, typename Floor, typename Tidy>
void sideBySide(benchmark::State& state, double (*clock)(), Operation operation, Floor floor,
                Tidy tidy) {
    double operationMs = 0, floorMs = 0;
    int turn = 0;
    for (auto _ : state) {
        double t0 = clock();
        if (turn % 2 == 0) {
            floor();
            const double t1 = clock();
            floorMs += t1 - t0;
            t0 = t1;
        }
        if (!operation()) {
            state.SkipWithError("the operation failed");
            break;
        }
        const double spent = clock() - t0;
        operationMs += spent;
        if (const std::string error = tidy(); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (turn++ % 2 == 1) {
            const double t1 = clock();
            floor();
            floorMs += clock() - t1;
        }
        state.SetIterationTime(spent / 1e3);
    }
    state.counters["floor_ms"] = floorMs / static_cast<double>(std::max(turn, 1));
    state.counters["ratio"] = floorMs > 0 ? operationMs / floorMs : 0;
}

// CPU time, as the export's goal is stated: the patch file's sync is a wait, not work.
void BM_PatchExportSideBySide(benchmark::State& state) {
    const auto list = entries();
    std::vector<std::uint8_t> work(patch::kWorkFileBytes);
    sideBySide(
        state, cpuMs, exportOnce, [&] { exportFloorOnce(list, work); },
        [] { return std::string(); });
}
BENCHMARK(BM_PatchExportSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond);

// Wall time: the import waits on its syncs as its floor does.
void BM_PatchImportSideBySide(benchmark::State& state) {
    Importer importer;
    if (!importer.ready) state.SkipWithError("export failed");
    ImportFloor floor;
    sideBySide(
        state, wallMs, [&] { return importer.once(); }, [&] { floor.once(); },
        [&] { return importer.checkAndEmptyJournal(); });
}
BENCHMARK(BM_PatchImportSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
