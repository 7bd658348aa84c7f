#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace orvane::bench {

// A file or directory a benchmark run makes, removed when the program ends normally. Held as a
// function-local static, its destructor runs at exit after everything that used it; an atexit
// handler registered while such a static is still being made would run after it is gone.
struct RemovedAtExit {
    std::string path;
    explicit RemovedAtExit(std::string p) : path(std::move(p)) {}
    RemovedAtExit(const RemovedAtExit&) = delete;
    RemovedAtExit& operator=(const RemovedAtExit&) = delete;
    ~RemovedAtExit() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace orvane::bench
