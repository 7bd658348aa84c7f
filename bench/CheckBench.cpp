// check of every table against a dump of all six, in the same run: the check binds and reads
// every table once and runs the rules over the decoded records; the dump reads each table as
// `dump TABLE` does (the image opened, the table bound and read, its rows written as TSV). Run
// with --benchmark_filter='CheckAll|DumpAll' --benchmark_enable_random_interleaving
// --benchmark_repetitions=5 and read the ratio (goal: at most 1.5×).
#include <benchmark/benchmark.h>

#include <string>

#include "DemoBenchImage.h"
#include "core/check/Check.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/image/ImageFile.h"
#include "core/tables/Compare.h"
#include "core/tables/EnemyUnits.h"
#include "core/tables/Sheet.h"

namespace {

using namespace orvane::core;
using orvane::bench::demoImage;

// The program directory with the demo lists, as the commands read them.
const std::string& programDir() {
    static const std::string dir = [] {
        const std::string d = demoImage().substr(0, demoImage().rfind('/'));
        writeDemoEnemyList(d, nullptr, nullptr);
        writeDemoCharList(d, nullptr, nullptr);
        return d;
    }();
    return dir;
}

void BM_DumpAllTables(benchmark::State& state) {
    const std::string& home = programDir();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const tables::Table* t : tables::allTables()) {
            auto image = ImageFile::open(demoImage(), OpenMode::Read);
            const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
                return image->read(at, out);
            };
            const auto side = tables::readSide(*t, read, 0, home);
            bytes += tables::writeSheet(side->table(), side->data, tables::Format::Tsv).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_DumpAllTables)->Name("BM_DumpAll")->Unit(benchmark::kMillisecond);

void BM_CheckAllTables(benchmark::State& state) {
    const std::string& home = programDir();
    std::size_t findings = 0;
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            return image->read(at, out);
        };
        findings += check::checkSource(read, 0, home, {})->size();
    }
    if (findings != 0) state.SkipWithError("the demo image does not check clean");
}
BENCHMARK(BM_CheckAllTables)->Name("BM_CheckAll")->Unit(benchmark::kMillisecond);

}  // namespace

// What apply adds to the write of one record: the findings it introduces and clears, for an ally
// (its table, the class and item tables read twice) and for an enemy unit (the unit blocks
// bound once and read twice). Compare with BM_ConfirmJournaled (a record written through the
// journal, synced): goal at most 20% of it.
void BM_ImpactOfOneRecord(benchmark::State& state) {
    const std::string& home = programDir();
    const tables::Table& plain = state.range(0) ? tables::enemiesTable() : tables::alliesTable();
    auto image = ImageFile::open(demoImage(), OpenMode::Read);
    const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return image->read(at, out);
    };
    // Held as apply holds it: bound and read before the change is planned, outside the timing.
    std::optional<tables::Table> bound;
    if (plain.bindsToImage()) bound = tables::bindEnemies(read, 0, home);
    const tables::Table& t = bound ? *bound : plain;
    const auto data = tables::readTableData(t, false, read);
    // The record as apply would write it, a level changed.
    std::vector<std::uint8_t> record(data->record(0).begin(), data->record(0).end());
    tables::Values values = t.decode(0, record);
    values[static_cast<std::size_t>(t.fieldIndex("level"))] = 9;
    t.encode(0, record, values);
    std::vector<check::Write> writes;
    std::size_t at = 0;
    for (const tables::Region& r : t.regions(0)) {
        writes.push_back({r.offset, std::span<const std::uint8_t>(record).subspan(at, r.length)});
        at += r.length;
    }
    std::size_t introduced = 0;
    for (auto _ : state)
        introduced +=
            check::impactOfWrites(read, 0, home, writes, {{&t, &*data}})->introduced.size();
    benchmark::DoNotOptimize(introduced);
}
BENCHMARK(BM_ImpactOfOneRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
