#pragma once

// The demo image the benchmarks read, made once per run in a temp dir and removed at exit.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "RemovedAtExit.h"
#include "core/demo/DemoImage.h"

namespace orvane::bench {

inline const std::string& demoImage() {
    static const RemovedAtExit dir{[] {
        std::string d = "/tmp/orvane-bench-XXXXXX";
        ::mkdtemp(d.data());
        return d;
    }()};
    static const std::string image = [] {
        const std::string p = dir.path + "/demo.iso";
        core::createDemoImage(p, nullptr);
        return p;
    }();
    return image;
}

}  // namespace orvane::bench
