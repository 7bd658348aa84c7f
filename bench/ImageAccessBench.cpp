// Loading one record through the image access against a raw pread of the same bytes. Report
// the ratio of the two times: the machine is shared, absolute figures mean little.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "RemovedAtExit.h"
#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"

namespace {

constexpr std::uint64_t kRecord = 0xD395CC;
constexpr std::size_t kRecordBytes = 41;

const std::string& benchImage() {
    static const orvane::bench::RemovedAtExit image{[] {
        std::string p = "/tmp/orvane-bench-XXXXXX";
        const int fd = ::mkstemp(p.data());
        (void)!::ftruncate(fd, static_cast<off_t>(orvane::core::kSmallImageSize));
        ::close(fd);
        return p;
    }()};
    return image.path;
}

// The baseline: the same open–read–close cycle with nothing of ours in between.
void BM_RawPread(benchmark::State& state) {
    std::array<std::uint8_t, kRecordBytes> buffer{};
    for (auto _ : state) {
        const int fd = ::open(benchImage().c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), buffer.size(), kRecord));
        ::close(fd);
    }
}
BENCHMARK(BM_RawPread);

void BM_ImageFileLoadRecord(benchmark::State& state) {
    std::array<std::uint8_t, kRecordBytes> buffer{};
    for (auto _ : state) {
        auto file = orvane::core::ImageFile::open(benchImage(), orvane::core::OpenMode::Read);
        benchmark::DoNotOptimize(file->read(orvane::core::imagePosition(0, kRecord), buffer));
    }
}
BENCHMARK(BM_ImageFileLoadRecord);

}  // namespace
