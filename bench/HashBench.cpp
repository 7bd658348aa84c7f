// info --hash's one pass over a 4 GB image (CRC-32, MD5, SHA-1 and SHA-256 at once) against
// Debian's sha256sum and md5sum run in parallel on the same file, the page cache warm for both.
// The goal: within 1.3 times. The image is sparse but for a pattern written every few
// megabytes, so that no piece is all zeros. Run with --benchmark_filter=Hash
// --benchmark_enable_random_interleaving --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RemovedAtExit.h"
#include "core/image/ImageHash.h"
#include "core/image/ImageSize.h"

extern char** environ;

namespace {

using namespace orvane;

const std::string& largeImage() {
    static const bench::RemovedAtExit dir{[] {
        std::string d = "/tmp/orvane-hash-bench-XXXXXX";
        ::mkdtemp(d.data());
        return d;
    }()};
    static const std::string image = [] {
        const std::string p = dir.path + "/large.iso";
        std::ofstream(p, std::ios::binary).close();
        std::filesystem::resize_file(p, core::kLargeImageSize);
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        std::string piece(64 * 1024, '\0');
        for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 131);
        for (std::uint64_t at = 0; at + piece.size() <= core::kLargeImageSize; at += 4 << 20) {
            f.seekp(static_cast<std::streamoff>(at));
            f.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        return p;
    }();
    return image;
}

void BM_HashImageOnePass(benchmark::State& state) {
    const std::string& path = largeImage();
    for (auto _ : state) {
        auto file = core::ImageFile::open(path, core::OpenMode::Read);
        std::string error;
        const auto digests = core::hashImage(*file, core::kLargeImageSize, nullptr, error);
        if (!digests) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(digests);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(core::kLargeImageSize));
}
BENCHMARK(BM_HashImageOnePass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HashSha256sumAndMd5sumInParallel(benchmark::State& state) {
    const std::string& path = largeImage();
    for (auto _ : state) {
        std::vector<pid_t> pids;
        for (const char* tool : {"/usr/bin/sha256sum", "/usr/bin/md5sum"}) {
            pid_t pid = 0;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            std::string program = tool, file = path;
            char* argv[] = {program.data(), file.data(), nullptr};
            if (::posix_spawn(&pid, tool, &actions, nullptr, argv, environ) != 0)
                state.SkipWithError(tool);
            posix_spawn_file_actions_destroy(&actions);
            pids.push_back(pid);
        }
        for (const pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(core::kLargeImageSize));
}
BENCHMARK(BM_HashSha256sumAndMd5sumInParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
