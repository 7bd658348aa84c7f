// The Python module against orvane-cli, each a whole process started per run on the demo image:
// reading every field of every record of all six tables from Python against `dump` of the six
// tables to /dev/null (goal: at most 3×), and one field of each of the 642 items written in one
// edit against `apply` of the equivalent dump (goal: at most 2×). Run with
// --benchmark_filter=Python --benchmark_enable_random_interleaving --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DemoBenchImage.h"

namespace {

const std::string& benchDir() {
    static const std::string dir = [] {
        const std::string image = orvane::bench::demoImage();
        const std::string d = image.substr(0, image.rfind('/'));
        ::mkdir((d + "/home").c_str(), 0755);
        return d;
    }();
    return dir;
}

// Runs each of `commands` to its end, one after another; false when one failed.
bool runAll(const std::vector<std::vector<std::string>>& commands) {
    for (const auto& command : commands) {
        std::vector<char*> args;
        for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The journals go into the benchmark's own directory, never the build tree's.
            ::setenv("ORVANE_HOME", (benchDir() + "/home").c_str(), 1);
            ::setenv("PYTHONPATH", ORVANE_PYTHON_MODULE_DIR, 1);
            ::setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
            if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s: status %d\n", command[0].c_str(), status);
            return false;
        }
    }
    return true;
}

void runEach(benchmark::State& state, const std::vector<std::vector<std::string>>& commands) {
    for (auto _ : state) {
        if (!runAll(commands)) {
            state.SkipWithError("a command failed");
            break;
        }
    }
}

const char* const kTables[] = {"classes",          "items",  "allies", "growth",
                               "personal-weapons", "enemies"};

void BM_PythonReadAll(benchmark::State& state) {
    static const char* script = R"(
import orvane, sys
img = orvane.Image(sys.argv[1])
n = 0
for name in orvane.Image.tables:
    table = img.table(name)
    fields = [f.name for f in table.fields]
    for record in table:
        for field in fields:
            record[field]
            n += 1
print(n)
)";
    runEach(state, {{ORVANE_PYTHON, "-c", script, orvane::bench::demoImage()}});
}
BENCHMARK(BM_PythonReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonCliDumpAll(benchmark::State& state) {
    std::vector<std::vector<std::string>> commands;
    for (const char* t : kTables)
        commands.push_back({ORVANE_CLI_PATH, "dump", t, orvane::bench::demoImage(), "--format",
                            "tsv", "-o", "/dev/null"});
    runEach(state, commands);
}
BENCHMARK(BM_PythonCliDumpAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each run changes the price of every item (to its item number plus the run's parity), so that
// every run writes 642 records, as the dump of the same values does.
void BM_PythonEditItems(benchmark::State& state) {
    static const char* script = R"(
import orvane, sys
img = orvane.Image(sys.argv[1])
flip = int(sys.argv[2])
with img.edit("prices") as e:
    for r in e.table("items"):
        r.price = int(r.key) * 2 + flip
)";
    int flip = 0;
    for (auto _ : state) {
        if (!runAll({{ORVANE_PYTHON, "-c", script, orvane::bench::demoImage(),
                      std::to_string(flip)}})) {
            state.SkipWithError("the script failed");
            break;
        }
        flip ^= 1;
    }
}
BENCHMARK(BM_PythonEditItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every script pays before its first line: the interpreter's start and the import.
void BM_PythonStartOnly(benchmark::State& state) {
    runEach(state, {{ORVANE_PYTHON, "-c", "import orvane"}});
}
BENCHMARK(BM_PythonStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonCliApplyItems(benchmark::State& state) {
    std::string dumps[2];
    for (int flip = 0; flip < 2; ++flip) {
        dumps[flip] = benchDir() + "/prices" + std::to_string(flip) + ".tsv";
        std::ofstream out(dumps[flip]);
        out << "items\tprice\n";
        for (int item = 1; item <= 642; ++item) out << item << '\t' << item * 2 + flip + 1 << '\n';
    }
    int flip = 0;
    for (auto _ : state) {
        if (!runAll({{ORVANE_CLI_PATH, "apply", orvane::bench::demoImage(), dumps[flip]}})) {
            state.SkipWithError("apply failed");
            break;
        }
        flip ^= 1;
    }
}
BENCHMARK(BM_PythonCliApplyItems)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
