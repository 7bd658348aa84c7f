#pragma once

// The demo image the benchmarks read, made once per run in a temp dir and removed at exit.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo/DemoImage.h"

namespace orvane::bench {

inline const std::string& demoImage() {
    static const std::string path = [] {
        std::string dir = "/tmp/orvane-bench-XXXXXX";
        ::mkdtemp(dir.data());
        const std::string image = dir + "/demo.iso";
        core::createDemoImage(image, nullptr);
        static const std::string keep = dir;
        std::atexit([] { std::filesystem::remove_all(keep); });
        return image;
    }();
    return path;
}

}  // namespace orvane::bench
