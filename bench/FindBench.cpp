// Finding records and their users, against the plain read of the tables they search:
//   --benchmark_filter='Find|WhereUsed|PlainRead' --benchmark_enable_random_interleaving
//   --benchmark_repetitions=5
// A filter runs per key press over names already read, and must stay well inside a frame
// (16 ms); a where-used reads the ally table and the 129 unit blocks, then scans them.
#include <benchmark/benchmark.h>

#include <string>

#include "DemoBenchImage.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/image/ImageFile.h"
#include "core/tables/Compare.h"
#include "core/tables/Query.h"
#include "core/tables/TableOps.h"

namespace {

using namespace orvane::core;
using orvane::bench::demoImage;

std::string home() {
    static const std::string dir = [] {
        const std::string d = demoImage().substr(0, demoImage().rfind('/'));
        writeDemoCharList(d, nullptr, nullptr);
        writeDemoEnemyList(d, nullptr, nullptr);
        return d;
    }();
    return dir;
}

// 0 items, 1 growth, 2 enemies.
const tables::Table& tableOf(std::int64_t arg) {
    return arg == 0   ? tables::itemsTable()
           : arg == 1 ? tables::growthTable()
                      : tables::enemiesTable();
}

// The baseline: the table's records read from the image, bound where the table is found there.
void BM_PlainRead(benchmark::State& state) {
    const tables::Table& table = tableOf(state.range(0));
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        benchmark::DoNotOptimize(tables::readSide(table, read, 0, home()));
    }
}
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One key press of a search: every name of the table folded and matched (a text that matches
// some, katakana typed as half-width).
void BM_FindPerKeyPress(benchmark::State& state) {
    const tables::Table& table = tableOf(state.range(0));
    auto image = ImageFile::open(demoImage(), OpenMode::Read);
    const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
        return image->read(at, b);
    };
    const auto side = tables::readSide(table, read, 0, home());
    for (auto _ : state) benchmark::DoNotOptimize(tables::findRecords(side->table(), "ｿｰﾄﾞ"));
    state.counters["records"] = side->table().count;
}
BENCHMARK(BM_FindPerKeyPress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// "查找引用…" of an item: the allies and the enemies read, then scanned for the item.
void BM_WhereUsedItem(benchmark::State& state) {
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        std::size_t uses = 0;
        for (const tables::Table* t : {&tables::alliesTable(), &tables::enemiesTable()}) {
            const auto side = tables::readSide(*t, read, 0, home());
            uses += tables::usesOf(side->table(), side->data, tables::Referent::Item, 1).size();
        }
        benchmark::DoNotOptimize(uses);
    }
}
BENCHMARK(BM_WhereUsedItem)->Unit(benchmark::kMicrosecond);

// Its baseline: the same two tables read, not scanned.
void BM_PlainReadAlliesAndEnemies(benchmark::State& state) {
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        for (const tables::Table* t : {&tables::alliesTable(), &tables::enemiesTable()})
            benchmark::DoNotOptimize(tables::readSide(*t, read, 0, home()));
    }
}
BENCHMARK(BM_PlainReadAlliesAndEnemies)->Unit(benchmark::kMicrosecond);

}  // namespace
