// The history by field and what changed since a point, on a demo image whose journal holds
// 30,000 edits of item records (each with its mark). Run with
// --benchmark_filter='HistoryNewest|DiffSince|DiffReference' --benchmark_enable_random_interleaving
// --benchmark_repetitions=5 and read the ratios:
//  - HistoryNewest/0 lists the newest 20 edits as history did before it spoke in fields,
//    HistoryNewest/1 reads those 20 entries with their bytes, HistoryNewest/3 besides decodes
//    the record each touches, before and after it, into its fields from bytes at hand (the
//    decoding of the entries), and HistoryNewest/2 describes each by field as history does:
//    2 against 0, 1 and 3;
//  - DiffSince: what changed since the state 1,000 edits back, against DiffReference: the image
//    against its reference copies, all tables.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/demo/DemoImage.h"
#include "core/history/Described.h"
#include "core/history/Timeline.h"
#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"
#include "core/journal/Journal.h"
#include "core/tables/Compare.h"
#include "core/tables/Table.h"

namespace {

using namespace orvane::core;

constexpr int kEdits = 30'000;
constexpr int kShown = 20;

struct EditedImage {
    std::string dir, image;
    EditedImage() {
        std::string pattern = "/tmp/orvane-history-bench-XXXXXX";
        dir = ::mkdtemp(pattern.data());
        image = dir + "/demo.iso";
        createDemoImage(image, nullptr);
        // Edit i changes one byte of item record i mod 600 (its price's low byte): the journal
        // holds its before and after, and the image ends holding what the last edits wrote.
        const tables::Table& items = tables::itemsTable();
        std::map<std::uint64_t, std::uint8_t> now;
        auto file = ImageFile::open(image, OpenMode::Read);
        std::string error, notice;
        auto writer = journal::Writer::open(dir, image, kSmallImageSize, error, notice);
        for (int i = 0; i < kEdits; ++i) {
            const std::uint64_t at =
                items.offset +
                static_cast<std::uint64_t>(i % 600) * static_cast<std::uint64_t>(items.stride) +
                static_cast<std::uint64_t>(i % 7);
            if (!now.count(at)) {
                std::uint8_t b = 0;
                file->read(at, {&b, 1});
                now[at] = b;
            }
            journal::Entry e;
            e.operation = "apply items.tsv: 1 items";
            const std::uint8_t before = now[at];
            const auto after = static_cast<std::uint8_t>(before + 1);
            e.regions.push_back({at, {before}, {after}});
            now[at] = after;
            writer->append(e, false);
            writer->mark(e.id, journal::Kind::Done, false);
            // The state 1,000 edits back: right after the edit numbered 1,001 from the newest.
            if (i == kEdits - 1001) sincePoint = std::to_string(kEdits - i);
        }
        writer->close();
        file.reset();
        const int fd = ::open(image.c_str(), O_RDWR);
        for (const auto& [at, b] : now) (void)!::pwrite(fd, &b, 1, static_cast<off_t>(at));
        ::close(fd);
    }
    ~EditedImage() { std::filesystem::remove_all(dir); }
    std::string sincePoint;
};

EditedImage& edited() {
    static EditedImage e;
    return e;
}

void BM_HistoryNewest(benchmark::State& state) {
    const EditedImage& e = edited();
    const int mode = static_cast<int>(state.range(0));
    std::size_t lines = 0;
    // The item records as the image holds them, for the decoding alone.
    const tables::Table& items = tables::itemsTable();
    std::vector<std::uint8_t> table(static_cast<std::size_t>(items.count * items.stride));
    ImageFile::open(e.image, OpenMode::Read)->read(items.offset, table);
    std::vector<std::uint8_t> before, after;
    for (auto _ : state) {
        // With their bytes where they are wanted, as history reads them for its fields.
        const journal::History h =
            journal::readNewest(e.dir, e.image, {journal::Reach::For::Edits, kShown},
                                mode == 0 ? 0 : history::kKeptForDescribing);
        benchmark::DoNotOptimize(journal::editStates(h.entries).size());
        if (mode == 1) {
            for (const journal::Entry& entry : h.entries)
                benchmark::DoNotOptimize(entry.regions.size());
        } else if (mode == 3) {
            for (const journal::Entry& entry : h.entries) {
                const journal::Region& r = entry.regions.front();
                const auto stride = static_cast<std::uint64_t>(items.stride);
                const auto i = static_cast<int>((r.position - items.offset) / stride);
                const auto from =
                    static_cast<std::ptrdiff_t>(stride * static_cast<std::uint64_t>(i));
                before.assign(table.begin() + from, table.begin() + from + items.stride);
                after = before;
                const auto at = static_cast<std::size_t>(r.position - items.offset) -
                                static_cast<std::size_t>(from);
                before[at] = r.before.front();
                after[at] = r.after.front();
                const auto change = tables::compareRecords(items, i, before, items, i, after);
                lines += change ? change->fields.size() : 0;
            }
        } else if (mode == 2) {
            std::string error;
            const auto described = history::describeEntries(e.image, e.dir, h, error);
            for (const auto& d : *described) lines += d ? d->size() : 0;
        }
    }
    if (mode >= 2 && lines == 0) state.SkipWithError("nothing described");
}
BENCHMARK(BM_HistoryNewest)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_DiffSince(benchmark::State& state) {
    const EditedImage& e = edited();
    std::size_t changes = 0;
    for (auto _ : state) {
        auto image = ImageFile::open(e.image, OpenMode::Read);
        std::string error;
        const auto then = history::overlayAt(e.dir, e.image, kSmallImageSize, e.sincePoint, error);
        if (!then) {
            state.SkipWithError(error.c_str());
            break;
        }
        const tables::ReadSource now = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            return image->read(at, out);
        };
        const tables::ReadSource atPoint = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            return then->read(now, at, out);
        };
        for (const tables::Table* t : history::touchedTables(0, then->runs())) {
            const auto sides = tables::readSides(*t, atPoint, 0, now, 0, e.dir);
            changes += tables::diffSides(sides->first, sides->second).changes.size();
        }
    }
    if (changes == 0) state.SkipWithError("nothing changed since");
}
BENCHMARK(BM_DiffSince)->Unit(benchmark::kMillisecond);

void BM_DiffReference(benchmark::State& state) {
    const EditedImage& e = edited();
    std::size_t changes = 0;
    for (auto _ : state) {
        auto image = ImageFile::open(e.image, OpenMode::Read);
        const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
            return image->read(at, out);
        };
        for (const tables::Table* t : tables::allTables()) {
            const auto live = tables::readSide(*t, read, 0, e.dir);
            const auto reference = tables::readOtherCopy(*live, read, 0, true);
            changes += tables::diffSides(*reference, *live).changes.size();
        }
    }
    if (changes == 0) state.SkipWithError("no differences");
}
BENCHMARK(BM_DiffReference)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_OverlayAtOnly(benchmark::State& state) {
    const EditedImage& e = edited();
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(
            history::overlayAt(e.dir, e.image, kSmallImageSize, e.sincePoint, error));
    }
}
BENCHMARK(BM_OverlayAtOnly)->Unit(benchmark::kMillisecond);
}  // namespace
