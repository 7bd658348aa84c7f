// Dumping the whole item table (one read of the table, decoding, TSV text) against one raw
// pread of the same bytes. Run with --benchmark_filter=ItemTable
// --benchmark_enable_random_interleaving --benchmark_repetitions=5 and read the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DemoBenchImage.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/enemy/UnitSearch.h"
#include "core/image/ImageFile.h"
#include "core/tables/Sheet.h"
#include "core/tables/TableOps.h"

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
            t, false,
            [&](std::uint64_t at, std::span<std::uint8_t> b) { return image->read(at, b); });
        benchmark::DoNotOptimize(
            tables::writeSheet(t, *data, static_cast<tables::Format>(state.range(0))));
    }
}
// 0 = TSV, 1 = CSV, 2 = JSON.
BENCHMARK(BM_ItemTableDump)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// `dump allies` and `dump enemies` as TSV, each with the demo name lists in the program
// directory: compare the time per record (items_per_second).
void BM_DumpPerRecord(benchmark::State& state) {
    const std::string home = demoImage().substr(0, demoImage().rfind('/'));
    static const bool lists =
        writeDemoCharList(home, nullptr, nullptr) && writeDemoEnemyList(home, nullptr, nullptr);
    benchmark::DoNotOptimize(lists);
    const tables::Table& unbound = state.range(0) ? tables::enemiesTable() : tables::alliesTable();
    std::int64_t records = 0;
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const auto read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        std::optional<tables::Table> bound;
        if (unbound.bindsToImage()) bound = unbound.functions.bind(read, 0, home);
        const tables::Table& t = bound ? *bound : unbound;
        const auto data = tables::readTableData(t, false, read);
        benchmark::DoNotOptimize(tables::writeSheet(t, *data, tables::Format::Tsv));
        records += t.count;
    }
    state.SetItemsProcessed(records);
}
// 0 = allies, 1 = enemies.
BENCHMARK(BM_DumpPerRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What `apply --dry-run` does with a whole unchanged dump of each table (reading the file's
// text, the records, and the plan), against a plain C parse of the same text: every cell split
// out with memchr and converted with strtol. Arg: the table, in the order of allTables().
struct Dumped {
    const tables::Table* table;
    std::string text;
};
const Dumped& dumped(int which) {
    static std::vector<Dumped> all = [] {
        std::vector<Dumped> out;
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        for (const tables::Table* t : tables::allTables()) {
            std::optional<tables::Table> bound;
            if (t->bindsToImage()) bound = t->functions.bind(read, 0, "/nonexistent");
            const tables::Table* use = bound ? &*bound : t;
            const auto data = tables::readTableData(*use, false, read);
            out.push_back({t, tables::writeSheet(*use, *data, tables::Format::Tsv)});
        }
        return out;
    }();
    return all[static_cast<std::size_t>(which)];
}

void BM_PlainParse(benchmark::State& state) {
    const std::string& text = dumped(static_cast<int>(state.range(0))).text;
    for (auto _ : state) {
        long sum = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const char* line =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!line) line = end;
            while (p < line) {
                const char* tab = static_cast<const char*>(
                    std::memchr(p, '\t', static_cast<std::size_t>(line - p)));
                if (!tab) tab = line;
                char* stop = nullptr;
                sum += std::strtol(p, &stop, 10);
                p = tab + 1;
            }
            p = line + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(dumped(static_cast<int>(state.range(0))).table->name);
}
BENCHMARK(BM_PlainParse)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Reading the file alone (encoding, libcsv, the cells), the part the plain parse stands for.
void BM_ReadSheet(benchmark::State& state) {
    const Dumped& d = dumped(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(tables::readSheet(d.text, error));
    }
    state.SetLabel(d.table->name);
}
BENCHMARK(BM_ReadSheet)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_ApplyDryRun(benchmark::State& state) {
    const Dumped& d = dumped(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        const auto sheet = tables::readSheet(d.text, error);
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        std::optional<tables::Table> bound;
        if (d.table->bindsToImage()) bound = d.table->functions.bind(read, 0, "/nonexistent");
        const tables::Table* use = bound ? &*bound : d.table;
        const auto data = tables::readTableData(*use, false, read);
        benchmark::DoNotOptimize(tables::planApply(*use, *sheet, *data));
    }
    state.SetLabel(d.table->name);
}
BENCHMARK(BM_ApplyDryRun)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
