// A record confirm through the journal (read what is there, append the entry and fsync it,
// write, sync the image) against the same confirm without a journal: a plain write, and a
// write that is synced to the disk as well. Run with --benchmark_filter=Confirm
// --benchmark_enable_random_interleaving --benchmark_repetitions=5 and read the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/ImageFile.h"
#include "image/ImageSize.h"
#include "journal/Edit.h"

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
