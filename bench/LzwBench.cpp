// The patch codec against giflib's encoder and decoder, doing the same work: the same bytes in,
// the same bytes out. Compare bytes_per_second of each Orvane/Giflib pair of the same arguments,
// in one run with --benchmark_enable_random_interleaving --benchmark_repetitions=5.
//
// Expansion is measured warm (output buffer reused, caches warm) and cold (each round expands
// into fresh pages of memory, after the caches were flushed): the first expansion in a process
// is a cold one.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <sys/mman.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "core/patch/Lzw.h"
#include "support/GifMemory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using orvane::test::GifReader;

constexpr int kGifWidth = 1024;  // sizes are multiples of it, so giflib sees the same bytes
constexpr std::size_t kKiB = 1024;

// Random bytes, or table-like ones: runs of zeros and 56-byte records that change a little.
Bytes input(std::size_t size, bool random) {
    Bytes b(size, 0);
    std::mt19937 rng(42);
    if (random) {
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        return b;
    }
    Bytes record(56);
    for (auto& x : record) x = static_cast<std::uint8_t>(rng() % 64);
    for (std::size_t at = 0; at + 56 <= b.size(); at += 56) {
        if ((at / 56) % 7 < 3) continue;  // zeros between tables
        record[rng() % 56] = static_cast<std::uint8_t>(rng());
        std::memcpy(&b[at], record.data(), 56);
    }
    return b;
}

struct Case {
    Bytes data, ours, gif;
};

// Arguments: size in KiB, 1 = random / 0 = table-like.
const Case& data(const benchmark::State& state) {
    static std::map<std::pair<std::int64_t, std::int64_t>, Case> cases;
    auto& c = cases[{state.range(0), state.range(1)}];
    if (c.data.empty()) {
        c.data = input(static_cast<std::size_t>(state.range(0)) * kKiB, state.range(1) != 0);
        c.ours = orvane::core::lzw::compress(c.data);
        c.gif = orvane::test::giflibEncode(kGifWidth, static_cast<int>(c.data.size() / kGifWidth),
                                           c.data);
    }
    return c;
}

// Fresh pages for one cold round, and the caches emptied of everything before it.
struct ColdBuffer {
    std::uint8_t* bytes = nullptr;
    std::size_t size;
    explicit ColdBuffer(std::size_t n) : size(n) {
        static Bytes sweep(64 << 20);
        for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] += 1;
        benchmark::DoNotOptimize(sweep.data());
        bytes = static_cast<std::uint8_t*>(
            ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~ColdBuffer() { ::munmap(bytes, size); }
};

void orvaneExpand(const Bytes& stream, std::uint8_t* out, std::size_t size) {
    orvane::core::lzw::Decompressor d(stream);
    benchmark::DoNotOptimize(d.read({out, size}));
}

void giflibExpand(const Bytes& file, std::uint8_t* out, std::size_t size) {
    GifReader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, orvane::test::readGifFromMemory, &error);
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == IMAGE_DESC_RECORD_TYPE) {
            DGifGetImageDesc(gif);
            DGifGetLine(gif, out, static_cast<int>(size));
        }
    }
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(out);
}

template <bool kOurs, bool kCold>
void BM_Expand(benchmark::State& state) {
    const Case& c = data(state);
    const std::size_t size = c.data.size();
    Bytes warm(size);
    for (auto _ : state) {
        if constexpr (kCold) {
            state.PauseTiming();
            ColdBuffer* buffer = new ColdBuffer(size);
            state.ResumeTiming();
            kOurs ? orvaneExpand(c.ours, buffer->bytes, size)
                  : giflibExpand(c.gif, buffer->bytes, size);
            state.PauseTiming();
            delete buffer;
            state.ResumeTiming();
        } else {
            kOurs ? orvaneExpand(c.ours, warm.data(), size)
                  : giflibExpand(c.gif, warm.data(), size);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void BM_OrvaneCompress(benchmark::State& state) {
    const Case& c = data(state);
    for (auto _ : state) benchmark::DoNotOptimize(orvane::core::lzw::compress(c.data));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.data.size()));
}

void BM_GiflibCompress(benchmark::State& state) {
    const Case& c = data(state);
    const int height = static_cast<int>(c.data.size() / kGifWidth);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::test::giflibEncode(kGifWidth, height, c.data));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.data.size()));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t kib : {256, 2560, 25600}) {
        for (std::int64_t random : {0, 1}) b->Args({kib, random});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Expand<true, false>)->Name("OrvaneExpandWarm")->Apply(sizes);
BENCHMARK(BM_Expand<false, false>)->Name("GiflibExpandWarm")->Apply(sizes);
BENCHMARK(BM_Expand<true, true>)->Name("OrvaneExpandCold")->Apply(sizes);
BENCHMARK(BM_Expand<false, true>)->Name("GiflibExpandCold")->Apply(sizes);
BENCHMARK(BM_OrvaneCompress)->Apply(sizes);
BENCHMARK(BM_GiflibCompress)->Apply(sizes);

}  // namespace
