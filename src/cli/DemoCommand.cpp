/*
 * Makes the demo image, the demo name lists, or both, and prints what was written or kept. The
 * callback picks one of three ways from the options given: lists into a named directory, an image
 * at a named path, or, with neither, everything into the program directory. Both helpers return
 * the exit status, which the callback stores in `status`.
 */
#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"

namespace orvane::cli {

namespace {

// The character list goes first. If the enemy list then fails, the first file stays where it is,
// but only the error is reported.
int writeLists(const std::string& dir) {
    std::string error;
    bool chars = false, enemies = false;
    if (!core::writeDemoCharList(dir, &chars, &error) ||
        !core::writeDemoEnemyList(dir, &enemies, &error))
        return fail(error);
    say("%s/CharList.txt %s\n", dir.c_str(), chars ? "written" : "kept");
    say("%s/EnemyList.txt %s\n", dir.c_str(), enemies ? "written" : "kept");
    return 0;
}

int makeImage(const std::string& path, bool force, std::uint64_t size) {
    std::string error;
    switch (core::makeDemoImage(path, force, outputRules({}, true), error, size)) {
        case core::DemoOutcome::Failed:
            return fail(error);
        // Keeping an existing image counts as success, so repeating the command still gives status
        // 0.
        case core::DemoOutcome::Kept:
            // The documented habit: an image made before is used again.
            say("%s kept\n", path.c_str());
            return 0;
        case core::DemoOutcome::Made:
            break;
    }
    say("%s\n", path.c_str());
    return 0;
}

}  // namespace

void addDemo(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("demo", "make the demo image, or the demo name lists");
    cmd->footer(
        "Makes the demo image (a sparse file of invented tables) at PATH; an image already there "
        "is\n"
        "kept unless --force. With --lists DIR: writes the demo CharList.txt and EnemyList.txt "
        "into\n"
        "DIR, each unless one is there. With neither: both into the program directory (see "
        "'paths'),\n"
        "the image as OrvaneDemo.iso.");
    // The values are shared because the callback runs during parsing, after this function has
    // returned; its copies of the pointers keep them alive. `status` is held by reference and must
    // outlive the parse.
    auto path = std::make_shared<std::string>();
    auto lists = std::make_shared<std::string>();
    auto force = std::make_shared<bool>(false);
    auto* image = cmd->add_option("PATH", *path, "where the demo image goes");
    auto* dir = cmd->add_option("--lists", *lists, "write the demo name lists into DIR")
                    ->option_text("DIR");
    // Exclusion works both ways, so the callback never meets PATH and --lists together.
    image->excludes(dir);
    cmd->add_flag("--force", *force, "replace a file that is there");
    auto size = std::make_shared<std::string>("1g");
    cmd->add_option("--size", *size,
                    "1g (1,079,601,152 bytes, the default) or 4g (4,321,804,288 "
                    "bytes, the game data further on): the layout of the image")
        ->check(CLI::IsMember({"1g", "4g"}))
        ->excludes(dir);
    cmd->callback([=, &status] {
        // The membership check lets only "1g" and "4g" through, so anything but "4g" here is "1g".
        const std::uint64_t bytes = *size == "4g" ? core::kLargeImageSize : core::kSmallImageSize;
        if (dir->count() == 0 && image->count() == 0) {
            // A first try of an installed program: everything in the user's own directory.
            const std::string home = core::programDirectory();
            status = writeLists(home);
            // The image is attempted only once both lists are in place; otherwise the lists'
            // failure remains the status.
            if (status == 0) status = makeImage(home + "/OrvaneDemo.iso", *force, bytes);
            return;
        }
        status = dir->count() ? writeLists(*lists) : makeImage(*path, *force, bytes);
    });
}

}  // namespace orvane::cli
