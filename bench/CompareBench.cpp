// diff IMAGE OTHER over all tables (both images' tables bound and read, every record compared)
// against raw reads of the same table bytes from both images: the live runs of the fixed
// tables and the enemies' unit blocks, coalesced as the tables read them, with open + pread +
// close. Run with --benchmark_filter=Compare --benchmark_enable_random_interleaving
// --benchmark_repetitions=5 and read the ratio (goal: at most 1.5×).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoBenchImage.h"
#include "core/demo/DemoEnemies.h"
#include "core/image/ImageFile.h"
#include "core/tables/Compare.h"

namespace {

using namespace orvane::core;
using orvane::bench::demoImage;

// A second demo image beside the first, and the demo enemy list where the units' names are
// read from, as the command reads them from the program directory.
const std::string& otherImage() {
    static const std::string path = [] {
        const std::string dir = demoImage().substr(0, demoImage().rfind('/'));
        createDemoImage(dir + "/other.iso", nullptr);
        writeDemoEnemyList(dir, nullptr, nullptr);
        return dir + "/other.iso";
    }();
    return path;
}
std::string programDir() { return demoImage().substr(0, demoImage().rfind('/')); }

struct Run {
    std::uint64_t at;
    std::size_t length;
};
// What the tables read, coalesced as they read it (runs closer than the read gap joined).
const std::vector<Run>& tableRuns() {
    static const std::vector<Run> runs = [] {
        std::vector<Run> all;
        for (const tables::Table* t : tables::allTables()) {
            if (t->bindsToImage()) {
                for (const tables::Region& r : t->restoreAll) all.push_back({r.offset, r.length});
                continue;
            }
            for (int i = 0; i < t->count; ++i) {
                for (const tables::Region& r : t->regions(i)) all.push_back({r.offset, r.length});
            }
        }
        std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.at < b.at; });
        std::vector<Run> out;
        for (const Run& r : all) {
            if (!out.empty() && r.at <= out.back().at + out.back().length + tables::kReadGap)
                out.back().length =
                    std::max<std::size_t>(out.back().length, r.at + r.length - out.back().at);
            else
                out.push_back(r);
        }
        return out;
    }();
    return runs;
}

void BM_CompareRawTableReads(benchmark::State& state) {
    for (auto _ : state) {
        // As a one-shot command does: its buffer made for the run, and freed at its end.
        std::vector<std::uint8_t> buffer;
        for (const std::string* path : {&demoImage(), &otherImage()}) {
            const int fd = ::open(path->c_str(), O_RDONLY);
            for (const Run& r : tableRuns()) {
                buffer.resize(r.length);
                benchmark::DoNotOptimize(
                    ::pread(fd, buffer.data(), r.length, static_cast<off_t>(r.at)));
            }
            ::close(fd);
        }
    }
}
BENCHMARK(BM_CompareRawTableReads)->Unit(benchmark::kMillisecond);

void BM_CompareTwoImages(benchmark::State& state) {
    const std::string home = programDir();
    std::size_t differences = 0;
    for (auto _ : state) {
        auto a = ImageFile::open(demoImage(), OpenMode::Read);
        auto b = ImageFile::open(otherImage(), OpenMode::Read);
        const tables::ReadSource readA = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            return a->read(at, out);
        };
        const tables::ReadSource readB = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            return b->read(at, out);
        };
        for (const tables::Table* t : tables::allTables()) {
            const auto sides = tables::readSides(*t, readA, 0, readB, 0, home);
            differences += tables::diffSides(sides->first, sides->second).changes.size();
        }
    }
    if (differences != 0) state.SkipWithError("the two demo images differ");
}
BENCHMARK(BM_CompareTwoImages)->Unit(benchmark::kMillisecond);

}  // namespace
