// Dumping the whole item table (one read of the table, decoding, TSV text) against one raw
// pread of the same bytes. Run with --benchmark_filter=ItemTable
// --benchmark_enable_random_interleaving --benchmark_repetitions=5 and read the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DemoBenchImage.h"
#include "HeapPeak.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/enemy/UnitSearch.h"
#include "core/image/ImageFile.h"
#include "core/tables/EnemyUnits.h"
#include "core/tables/Sheet.h"
#include "core/tables/TableOps.h"

namespace {

using namespace orvane::core;
using orvane::bench::demoImage;
namespace heap = orvane::bench::heap;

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

// The program directory of the benchmarks: the demo image's, with the demo name lists in it.
const std::string& programHome() {
    static const std::string home = [] {
        std::string dir = demoImage().substr(0, demoImage().rfind('/'));
        writeDemoCharList(dir, nullptr, nullptr);
        writeDemoEnemyList(dir, nullptr, nullptr);
        return dir;
    }();
    return home;
}

// `dump allies` and `dump enemies` as TSV, each with the demo name lists in the program
// directory: compare the time per record (items_per_second).
void BM_DumpPerRecord(benchmark::State& state) {
    const std::string& home = programHome();
    const tables::Table& unbound = state.range(0) ? tables::enemiesTable() : tables::alliesTable();
    std::int64_t records = 0;
    for (auto _ : state) {
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const auto read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        std::optional<tables::Table> bound;
        if (unbound.bindsToImage()) bound = tables::bindEnemies(read, 0, home);
        const tables::Table& t = bound ? *bound : unbound;
        const auto data = tables::readTableData(t, false, read);
        benchmark::DoNotOptimize(tables::writeSheet(t, *data, tables::Format::Tsv));
        records += t.count;
    }
    state.SetItemsProcessed(records);
}
// 0 = allies, 1 = enemies.
BENCHMARK(BM_DumpPerRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What `apply --dry-run` does with a whole unchanged dump of each table (the file read, its
// text read, the table's records read from the image, every row planned), against a plain C
// parse of the same file: read whole, every cell split out with memchr and converted with
// strtol (a CSV file's quotes not looked at). Both read the file from the disk each time;
// `heap_kib` is the most either held at once through operator new. Arg: the table, in the
// order of allTables(), as TSV (0–5) and as CSV (6–11).
struct Dumped {
    const tables::Table* table;
    std::string path;
    char delimiter;
};
const Dumped& dumped(int which) {
    static std::vector<Dumped> all = [] {
        std::vector<Dumped> out;
        auto image = ImageFile::open(demoImage(), OpenMode::Read);
        const ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        for (const tables::Format format : {tables::Format::Tsv, tables::Format::Csv}) {
            const bool csv = format == tables::Format::Csv;
            for (const tables::Table* t : tables::allTables()) {
                std::optional<tables::Table> bound;
                if (t->bindsToImage()) bound = tables::bindEnemies(read, 0, programHome());
                const tables::Table* use = bound ? &*bound : t;
                const auto data = tables::readTableData(*use, false, read);
                const std::string path = demoImage() + "." + t->name + (csv ? ".csv" : ".tsv");
                const std::string text = tables::writeSheet(*use, *data, format);
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
                ::close(fd);
                out.push_back({t, path, csv ? ',' : '\t'});
            }
        }
        return out;
    }();
    return all[static_cast<std::size_t>(which)];
}

// The whole file, as the command reads a dump.
std::string fileText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    benchmark::DoNotOptimize(::read(fd, text.data(), text.size()));
    ::close(fd);
    return text;
}

// Runs `body` once for each iteration and reports the most it held at once. The bodies are
// functions of their own, so that a profile (callgrind --toggle-collect) can tell them apart.
template <class Body>
void measured(benchmark::State& state, const Dumped& d, Body&& body) {
    std::size_t most = 0;
    for (auto _ : state) {
        heap::resetPeak();
        body();
        most = std::max(most, heap::peak());
    }
    state.counters["heap_kib"] = static_cast<double>(most) / 1024.0;
    state.SetLabel(d.table->name);
}

[[gnu::noinline]] void plainParse(const Dumped& d) {
    const std::string text = fileText(d.path);
    long sum = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* line =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!line) line = end;
        while (p < line) {
            const char* tab = static_cast<const char*>(
                std::memchr(p, d.delimiter, static_cast<std::size_t>(line - p)));
            if (!tab) tab = line;
            char* stop = nullptr;
            sum += std::strtol(p, &stop, 10);
            p = tab + 1;
        }
        p = line + 1;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_PlainParse(benchmark::State& state) {
    const Dumped& d = dumped(static_cast<int>(state.range(0)));
    measured(state, d, [&] { plainParse(d); });
}
BENCHMARK(BM_PlainParse)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

// Reading the file alone, kept whole (encoding, libcsv, the cells), as a changeset is read.
void BM_ReadSheet(benchmark::State& state) {
    const Dumped& d = dumped(static_cast<int>(state.range(0)));
    measured(state, d, [&] {
        const std::string text = fileText(d.path);
        std::string error;
        benchmark::DoNotOptimize(tables::readSheet(text, error));
    });
}
BENCHMARK(BM_ReadSheet)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The file a piece at a time, as the command reads a dump.
class FileSource : public tables::ByteSource {
public:
    explicit FileSource(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY)) {
        struct stat st {};
        ::fstat(m_fd, &st);
        m_left = static_cast<std::uint64_t>(st.st_size);
    }
    ~FileSource() override { ::close(m_fd); }
    std::optional<std::size_t> read(std::span<char> into) override {
        const ssize_t n = ::read(m_fd, into.data(), into.size());
        if (n < 0) return std::nullopt;
        m_left -= std::min<std::uint64_t>(m_left, static_cast<std::uint64_t>(n));
        return static_cast<std::size_t>(n);
    }
    std::optional<std::uint64_t> remaining() const override { return m_left; }

private:
    int m_fd;
    std::uint64_t m_left = 0;
};

// The image opened as apply opens it (under its locks), the table bound to it and its records
// read; the image is closed when this is dropped.
struct ImageTable {
    explicit ImageTable(const Dumped& d) : image(ImageFile::open(demoImage(), OpenMode::Read)) {
        const ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> b) {
            return image->read(at, b);
        };
        if (d.table->bindsToImage()) bound = tables::bindEnemies(read, 0, programHome());
        table = bound ? &*bound : d.table;
        data = tables::readTableData(*table, false, read);
    }
    std::optional<ImageFile> image;
    std::optional<tables::Table> bound;
    const tables::Table* table;
    std::optional<tables::TableData> data;
};

[[gnu::noinline]] void applyDryRun(const Dumped& d) {
    FileSource source(d.path);
    const ImageTable image(d);
    tables::ApplyPlanner planner(*image.table, *image.data);
    std::string error;
    benchmark::DoNotOptimize(tables::readSheet(source, planner, error));
    benchmark::DoNotOptimize(planner.finish());
}

// The part of the dry run no reading of the dump can save: the image's open and read alone.
// Where this is more than the plain parse (the 21 personal weapon entries), no dry run can be
// within 2× of it.
[[gnu::noinline]] void imageRead(const Dumped& d) {
    const ImageTable image(d);
    benchmark::DoNotOptimize(image.data);
}

void BM_ImageRead(benchmark::State& state) {
    const Dumped& d = dumped(static_cast<int>(state.range(0)));
    measured(state, d, [&] { imageRead(d); });
}
BENCHMARK(BM_ImageRead)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_ApplyDryRun(benchmark::State& state) {
    const Dumped& d = dumped(static_cast<int>(state.range(0)));
    measured(state, d, [&] { applyDryRun(d); });
}
BENCHMARK(BM_ApplyDryRun)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

}  // namespace
