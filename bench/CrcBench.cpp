// CRC-32 over the 5.1 MB a full patch import journals: the one the program uses (folded with
// carry-less multiplication where the processor has it) against the portable tables and zlib's.
// Run with --benchmark_filter=Crc32 --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/base/Crc32.h"

namespace {

const std::vector<std::uint8_t>& bytes() {
    static const std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> v(5'097'952);
        std::mt19937 rng(5);
        for (auto& x : v) x = static_cast<std::uint8_t>(rng());
        return v;
    }();
    return b;
}

template <std::uint32_t (*Crc)(std::span<const std::uint8_t>, std::uint32_t)>
void BM_Crc32(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Crc(bytes(), 0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes().size()));
}

std::uint32_t zlibCrc(std::span<const std::uint8_t> b, std::uint32_t crc) {
    return static_cast<std::uint32_t>(::crc32(crc, b.data(), static_cast<uInt>(b.size())));
}

BENCHMARK(BM_Crc32<orvane::core::crc32>)->Name("BM_Crc32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crc32<orvane::core::crc32Portable>)
    ->Name("BM_Crc32Portable")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crc32<zlibCrc>)->Name("BM_Crc32Zlib")->Unit(benchmark::kMicrosecond);

}  // namespace
