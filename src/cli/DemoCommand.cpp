#include <cstdio>

#include "Commands.h"
#include "demo/DemoCharList.h"
#include "demo/DemoEnemies.h"
#include "demo/DemoImage.h"

namespace orvane::cli {

namespace {
constexpr const char* kUsage =
    "usage: orvane-cli demo PATH\n"
    "       orvane-cli demo --lists DIR\n"
    "Makes the demo image at PATH (an existing file is left alone), or writes the demo name\n"
    "lists CharList.txt and EnemyList.txt into DIR (the program directory), each unless one is\n"
    "there.\n";
}

int runDemo(const Args& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return std::fputs(kUsage, stdout), 0;
    std::string error;
    if (args.size() == 2 && args[0] == "--lists") {
        bool chars = false, enemies = false;
        if (!orvane::core::writeDemoCharList(args[1], &chars, &error) ||
            !orvane::core::writeDemoEnemyList(args[1], &enemies, &error)) {
            std::fprintf(stderr, "orvane-cli: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s/CharList.txt %s\n", args[1].c_str(), chars ? "written" : "kept");
        std::printf("%s/EnemyList.txt %s\n", args[1].c_str(), enemies ? "written" : "kept");
        return 0;
    }
    if (args.size() != 1 || args[0].starts_with("-")) return std::fputs(kUsage, stderr), 2;
    if (!orvane::core::createDemoImage(args[0], &error)) {
        std::fprintf(stderr, "orvane-cli: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", args[0].c_str());
    return 0;
}

}  // namespace orvane::cli
