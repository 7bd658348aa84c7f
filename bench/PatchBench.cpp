// Patch export and import on a sparse small image against the bare reads and writes of the same
// regions (the baseline): the ratio shows what the work files and the codec cost on top.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/ImageSize.h"
#include "patch/AddressList.h"
#include "patch/Patch.h"

namespace {

using namespace orvane::core;

struct Setup {
    std::string dir, image;
    Setup() {
        std::string pattern = "/tmp/orvane-patch-bench-XXXXXX";
        dir = ::mkdtemp(pattern.data());
        image = dir + "/image.iso";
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
        std::atexit([] { std::filesystem::remove_all(setup().dir); });
    }
    static Setup& setup() {
        static Setup s;
        return s;
    }
};

void BM_RawRegionReadsAndWrites(benchmark::State& state) {
    const auto entries = *patch::parseAddressList(patch::addressListResource());
    std::vector<std::uint8_t> buffer(patch::kFixedBlockBytes);
    for (auto _ : state) {
        const int fd = ::open(Setup::setup().image.c_str(), O_RDWR);
        (void)!::pread(fd, buffer.data(), patch::kFixedBlockBytes, patch::kFixedBlockOffset);
        (void)!::pwrite(fd, buffer.data(), patch::kFixedBlockBytes, patch::kFixedBlockOffset);
        for (const auto& e : entries) {
            (void)!::pread(fd, buffer.data(), e.imageEnd - e.imageStart,
                           static_cast<off_t>(e.imageStart));
            (void)!::pwrite(fd, buffer.data(), e.imageEnd - e.imageStart,
                            static_cast<off_t>(e.imageStart));
        }
        ::close(fd);
    }
}
BENCHMARK(BM_RawRegionReadsAndWrites)->Unit(benchmark::kMillisecond);

void BM_PatchExport(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(patch::exportPatch(Setup::setup().image, Setup::setup().dir).ok);
}
BENCHMARK(BM_PatchExport)->Unit(benchmark::kMillisecond);

void BM_PatchImport(benchmark::State& state) {
    patch::exportPatch(Setup::setup().image, Setup::setup().dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(patch::importPatch(Setup::setup().image, Setup::setup().dir).ok);
}
BENCHMARK(BM_PatchImport)->Unit(benchmark::kMillisecond);

}  // namespace
