// Choosing an enemy: finding its unit tag in the chapter's block, reading the record, its slots
// and its behaviour entries, against one raw open + pread + close of the same bytes. Run with
// --benchmark_filter=Enemy --benchmark_enable_random_interleaving --benchmark_repetitions=5 and
// read the ratio (goal: at most 1.2×).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoBenchImage.h"
#include "core/enemy/ChapterTable.h"
#include "core/enemy/UnitSearch.h"
#include "core/image/ImageFile.h"

namespace {

using namespace orvane::core;
using orvane::bench::demoImage;

// The largest block of the demo image (chapter 34, block 0), its third unit.
const UnitBlock& block() {
    static const UnitBlock* largest = [] {
        const UnitBlock* b = &kUnitBlocks[0];
        for (const UnitBlock& u : kUnitBlocks) {
            if (u.length > b->length) b = &u;
        }
        return b;
    }();
    return *largest;
}
constexpr std::size_t kUnit = 2;

void chooseEnemy(benchmark::State& state) {
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            return image->read(at, out);
        };
        const auto tags = findUnitTags(read, block().working, kUnit + 1, block().length + 4);
        const std::uint64_t record = tags.at(kUnit) + 12;
        UnitSpanBytes unit{};
        image->read(record, unit);
        benchmark::DoNotOptimize(findBehaviours(unit, record));
    }
}
BENCHMARK(chooseEnemy)->Name("BM_EnemyChoose")->Unit(benchmark::kMicrosecond);

void rawPread(benchmark::State& state) {
    // The same bytes in one transfer: the block up to its end tag, and the behaviour words.
    std::vector<std::uint8_t> bytes(block().length + 4 + 1012);
    for (auto _ : state) {
        const int fd = ::open(demoImage().c_str(), O_RDONLY);
        benchmark::DoNotOptimize(
            ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(block().working)));
        ::close(fd);
    }
}
BENCHMARK(rawPread)->Name("BM_EnemyRawPread")->Unit(benchmark::kMicrosecond);

// The same transfers through ImageFile, without the search: what the exclusive open costs.
void lockedPread(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(block().length + 4 + 1012);
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        benchmark::DoNotOptimize(image->read(block().working, bytes));
    }
}
BENCHMARK(lockedPread)->Name("BM_EnemyLockedRead")->Unit(benchmark::kMicrosecond);

}  // namespace
