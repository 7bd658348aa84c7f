// Dumping the whole item table (one read of the table, decoding, TSV text) against one raw
// pread of the same bytes. Run with --benchmark_filter=ItemTable
// --benchmark_enable_random_interleaving --benchmark_repetitions=5 and read the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoBenchImage.h"
#include "image/ImageFile.h"
#include "tables/Sheet.h"

namespace {

using namespace orvane::core;
using orvane::bench::demoImage;

void BM_ItemTableRawPread(benchmark::State& state) {
    const tables::Table& t = tables::itemsTable();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(t.count * t.stride));
    for (auto _ : state) {
        const int fd = ::open(demoImage().c_str(), O_RDONLY);
        benchmark::DoNotOptimize(
            ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(t.offset)));
        ::close(fd);
    }
}
BENCHMARK(BM_ItemTableRawPread)->Unit(benchmark::kMicrosecond);

void BM_ItemTableDump(benchmark::State& state) {
    const tables::Table& t = tables::itemsTable();
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const auto data = tables::readTableData(
            t, false, [&](std::uint64_t at, std::span<std::uint8_t> b) { return image->read(at, b); });
        benchmark::DoNotOptimize(
            tables::writeSheet(t, *data, static_cast<tables::Format>(state.range(0))));
    }
}
// 0 = TSV, 1 = JSON.
BENCHMARK(BM_ItemTableDump)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
