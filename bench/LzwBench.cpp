// The patch codec against giflib's encoder and decoder on a work-file-sized input (2,548,976
// bytes), random and table-like. Compare bytes_per_second of each pair in the same run.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <random>
#include <vector>

#include "patch/Lzw.h"
#include "support/GifMemory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kWorkFile = 2'548'976;
// giflib needs width × height pixels; this is the nearest such size (0.007 % smaller).
constexpr int kGifWidth = 1592, kGifHeight = 1601;

Bytes input(bool random) {
    Bytes b(kWorkFile, 0);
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

const Bytes& data(bool random) {
    static const Bytes r = input(true), t = input(false);
    return random ? r : t;
}

Bytes giflibEncode(const Bytes& pixels) { return orvane::test::giflibEncode(kGifWidth, kGifHeight, pixels); }

void BM_GiflibEncode(benchmark::State& state) {
    const Bytes& in = data(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(giflibEncode(in));
    state.SetBytesProcessed(state.iterations() * kGifWidth * kGifHeight);
}

void BM_OrvaneCompress(benchmark::State& state) {
    const Bytes& in = data(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(orvane::core::lzw::compress(in));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

void BM_GiflibDecode(benchmark::State& state) {
    const Bytes file = giflibEncode(data(state.range(0)));
    Bytes pixels(static_cast<std::size_t>(kGifWidth) * kGifHeight);
    for (auto _ : state) {
        orvane::test::GifReader reader{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, orvane::test::readGifFromMemory, &error);
        GifRecordType type;
        while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
            if (type == IMAGE_DESC_RECORD_TYPE) {
                DGifGetImageDesc(gif);
                DGifGetLine(gif, pixels.data(), kGifWidth * kGifHeight);
            }
        }
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kGifWidth * kGifHeight);
}

void BM_OrvaneExpand(benchmark::State& state) {
    const Bytes stream = orvane::core::lzw::compress(data(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(orvane::core::lzw::decompress(stream));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kWorkFile));
}

// Argument: 1 = random, 0 = table-like.
BENCHMARK(BM_GiflibEncode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrvaneCompress)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrvaneExpand)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
