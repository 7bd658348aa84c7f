// The editor's start to its first paint (on the demo image, a fresh process each time) against a
// bare Qt dialog of four tabs started the same way. Both on the offscreen platform. Run with
// --benchmark_filter=Startup --benchmark_enable_random_interleaving --benchmark_repetitions=5;
// read the ratio of the wall times and of the processes' CPU time (goal: at most 1.2×).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoBenchImage.h"

namespace {

double childCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the program printed as "resident_kib N", or −1.
double residentKibSaid(int fd) {
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    const std::size_t at = said.find("resident_kib ");
    return at == std::string::npos ? -1 : std::strtod(said.c_str() + at + 13, nullptr);
}

// Starts `argv` afresh for each iteration and waits for it; cpu_ms is each run's CPU time and
// peak_mib the largest resident size any run reached; after_mib, where the program says it,
// the largest resident size it said it had at the end.
void startUp(benchmark::State& state, std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    double cpu = 0, peakKib = 0, afterKib = -1;
    for (auto _ : state) {
        const double before = childCpuSeconds();
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(out[1]);
        afterKib = std::max(afterKib, residentKibSaid(out[0]));
        ::close(out[0]);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        peakKib = std::max(peakKib, static_cast<double>(usage.ru_maxrss));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not start and quit");
            break;
        }
        cpu += childCpuSeconds() - before;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["peak_mib"] = peakKib / 1024;
    if (afterKib >= 0) state.counters["after_mib"] = afterKib / 1024;
}

void BM_StartupEditor(benchmark::State& state) {
    const std::string image = orvane::bench::demoImage();
    startUp(state, {ORVANE_STARTUP_EDITOR, image.substr(0, image.rfind('/')), image});
}
BENCHMARK(BM_StartupEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupBareQt(benchmark::State& state) { startUp(state, {ORVANE_STARTUP_BARE_QT}); }
BENCHMARK(BM_StartupBareQt)->Unit(benchmark::kMillisecond)->UseRealTime();

// An earlier build of the editor's probe, started beside the others, where
// ORVANE_BENCH_EARLIER_EDITOR names it: what a change gained, measured in the same run.
[[maybe_unused]] const bool kEarlierRegistered = [] {
    const char* earlier = std::getenv("ORVANE_BENCH_EARLIER_EDITOR");
    if (!earlier || !*earlier) return false;
    const std::string program = earlier;
    benchmark::RegisterBenchmark(
        "BM_StartupEarlierEditor",
        [program](benchmark::State& state) {
            const std::string image = orvane::bench::demoImage();
            startUp(state, {program, image.substr(0, image.rfind('/')), image});
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "BM_LookRoundEarlierEditor",
        [program](benchmark::State& state) {
            const std::string image = orvane::bench::demoImage();
            startUp(state, {program, image.substr(0, image.rfind('/')), image, "--visit"});
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

// The fair peer: the same dialog font as the editor's and a page of Chinese captions.
void BM_StartupBareQtCjk(benchmark::State& state) {
    startUp(state, {ORVANE_STARTUP_BARE_QT, "--cjk"});
}
BENCHMARK(BM_StartupBareQtCjk)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every page visited, the portrait picker and the map shown, then quit: read peak_mib. Run with
// --benchmark_filter=LookRound.
void BM_LookRoundEditor(benchmark::State& state) {
    const std::string image = orvane::bench::demoImage();
    startUp(state, {ORVANE_STARTUP_EDITOR, image.substr(0, image.rfind('/')), image, "--visit"});
}
BENCHMARK(BM_LookRoundEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The look round, then an ally's growth chart opened, drawn and closed: peak_mib with the chart
// (goal: at most 1.6× the fair peer's look round), after_mib once it is closed and freed.
void BM_LookRoundChartEditor(benchmark::State& state) {
    const std::string image = orvane::bench::demoImage();
    startUp(state, {ORVANE_STARTUP_EDITOR, image.substr(0, image.rfind('/')), image, "--visit",
                    "--chart"});
}
BENCHMARK(BM_LookRoundChartEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookRoundBareQt(benchmark::State& state) {
    startUp(state, {ORVANE_STARTUP_BARE_QT, "--visit"});
}
BENCHMARK(BM_LookRoundBareQt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookRoundBareQtCjk(benchmark::State& state) {
    startUp(state, {ORVANE_STARTUP_BARE_QT, "--cjk", "--visit"});
}
BENCHMARK(BM_LookRoundBareQtCjk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
