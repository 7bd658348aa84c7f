// A record confirm through the journal (read what is there, append the entry and fsync it,
// write, sync the image) against the same confirm without a journal: a plain write, and a
// write that is synced to the disk as well. Run with --benchmark_filter=Confirm
// --benchmark_enable_random_interleaving --benchmark_repetitions=5 and read the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"
#include "core/journal/Edit.h"
#include "core/journal/Journal.h"
#include "core/journal/Undo.h"

namespace {

using namespace orvane::core;

struct Files {
    std::string dir, image;
    Files() {
        std::string pattern = "/tmp/orvane-journal-bench-XXXXXX";
        dir = ::mkdtemp(pattern.data());
        image = dir + "/image.iso";
        const int fd = ::open(image.c_str(), O_RDWR | O_CREAT, 0644);
        (void)!::ftruncate(fd, static_cast<off_t>(kSmallImageSize));
        ::close(fd);
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& files() {
    static Files f;
    return f;
}

constexpr std::uint64_t kRecord = 0xD395CC;

std::vector<std::uint8_t> record(std::uint64_t round) {
    std::vector<std::uint8_t> r(100);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(round + i);
    return r;
}

void BM_ConfirmRawWrite(benchmark::State& state) {
    std::uint64_t round = 0;
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        const auto r = record(++round);
        const int fd = ::open(files().image.c_str(), O_RDWR);
        (void)!::pwrite(fd, r.data(), r.size(), kRecord);
        if (sync) ::fdatasync(fd);
        ::close(fd);
    }
}
// 0: as the editor used to write, 1: synced to the disk.
BENCHMARK(BM_ConfirmRawWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ConfirmJournaled(benchmark::State& state) {
    std::uint64_t round = 0;
    for (auto _ : state) {
        const auto r = record(++round);
        auto image = ImageFile::open(files().image, OpenMode::ReadWrite);
        journal::Edit edit(*image, files().dir, "职业能力修改: class 0");
        edit.setSyncImage(state.range(0) != 0);
        edit.add(kRecord, r);
        benchmark::DoNotOptimize(edit.commit().ok);
    }
}
// 0: as a page confirms (the journal synced, the image not), 1: the image synced as well.
BENCHMARK(BM_ConfirmJournaled)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// A journal of `entries` edits (each with its mark), as a long editing session leaves it, for
// an image that holds what every edit wrote. Run with --benchmark_filter=LongJournal
// --benchmark_enable_random_interleaving --benchmark_repetitions=5: each reading is timed with
// 10 (50 for the history) and with 30,000 edits, and the goal is the same cost for both.
namespace {

constexpr std::uint64_t kEdits = 0x100000;  // edit i wrote one byte at kEdits + i

struct LongJournal {
    std::string dir, image;
    explicit LongJournal(int entries) {
        std::string pattern = "/tmp/orvane-long-journal-bench-XXXXXX";
        dir = ::mkdtemp(pattern.data());
        image = dir + "/image.iso";
        const int fd = ::open(image.c_str(), O_RDWR | O_CREAT, 0644);
        (void)!::ftruncate(fd, static_cast<off_t>(kSmallImageSize));
        const std::vector<char> written(static_cast<std::size_t>(entries), 1);
        (void)!::pwrite(fd, written.data(), written.size(), kEdits);
        ::close(fd);
        std::string error, notice;
        auto writer = journal::Writer::open(dir, image, kSmallImageSize, error, notice);
        for (int i = 0; i < entries; ++i) {
            journal::Entry e;
            e.operation = "职业能力修改：职业 " + std::to_string(i % 60);
            e.regions.push_back({kEdits + static_cast<std::uint64_t>(i), {0}, {1}});
            writer->append(e, false);
            writer->mark(e.id, journal::Kind::Done, false);
        }
        writer->close();
        journalSize = std::filesystem::file_size(journal::journalPath(dir, image));
    }
    ~LongJournal() { std::filesystem::remove_all(dir); }
    // The journal as it was made: what a timed operation appended is cut off again, so that
    // every iteration meets the same journal (the image holds what it held).
    void rewind() const {
        std::filesystem::resize_file(journal::journalPath(dir, image), journalSize);
    }
    std::uint64_t journalSize = 0;
};

LongJournal& longJournal(int entries) {
    static std::map<int, std::unique_ptr<LongJournal>> made;
    auto& j = made[entries];
    if (!j) j = std::make_unique<LongJournal>(entries);
    return *j;
}

// `undo` and then `redo` of the newest edit, as the commands do them (image and journal synced).
void BM_LongJournalUndoRedo(benchmark::State& state) {
    const LongJournal& j = longJournal(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const bool ok = journal::undo(j.image, j.dir, 1).ok && journal::redo(j.image, j.dir, 1).ok;
        state.PauseTiming();
        j.rewind();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("undo or redo failed");
            break;
        }
    }
}
BENCHMARK(BM_LongJournalUndoRedo)->Arg(10)->Arg(30'000)->Unit(benchmark::kMillisecond);

// What the editor reads to ask about Ctrl+Z and Ctrl+Y: the edit each would take.
void BM_LongJournalNextUndoRedo(benchmark::State& state) {
    const LongJournal& j = longJournal(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(journal::nextUndo(j.image, j.dir));
        benchmark::DoNotOptimize(journal::nextRedo(j.image, j.dir));
    }
}
BENCHMARK(BM_LongJournalNextUndoRedo)->Arg(10)->Arg(30'000)->Unit(benchmark::kMicrosecond);

// What `history` lists: the newest 50 edits with their states (all of them in a journal of 50).
void BM_LongJournalHistory(benchmark::State& state) {
    const LongJournal& j = longJournal(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto h = journal::readNewest(j.dir, j.image, {journal::Reach::For::Edits, 50});
        benchmark::DoNotOptimize(journal::editStates(h.entries).size());
    }
}
BENCHMARK(BM_LongJournalHistory)->Arg(50)->Arg(30'000)->Unit(benchmark::kMicrosecond);

// A record confirm appended to the long journal (its end checked, the entry synced).
void BM_LongJournalConfirm(benchmark::State& state) {
    const LongJournal& j = longJournal(static_cast<int>(state.range(0)));
    std::uint64_t round = 0;
    for (auto _ : state) {
        const auto r = record(++round);
        auto image = ImageFile::open(j.image, OpenMode::ReadWrite);
        journal::Edit edit(*image, j.dir, "职业能力修改：职业 0");
        edit.setSyncImage(false);
        edit.add(kRecord, r);
        benchmark::DoNotOptimize(edit.commit().ok);
        state.PauseTiming();
        j.rewind();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LongJournalConfirm)->Arg(10)->Arg(30'000)->Unit(benchmark::kMicrosecond);

}  // namespace
