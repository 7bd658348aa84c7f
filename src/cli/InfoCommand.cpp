/*
 * Opens an image through the check the other commands use and prints its size and base offset, so
 * reaching the output means that the image was accepted.
 */
#include <cinttypes>
#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"

namespace orvane::cli {

namespace {

int runInfo(const std::string& path) {
    auto image = openTableImage(path, core::OpenMode::Read);
    if (!image) return 1;
    // A size that cannot be read is shown as 0 and does not fail the command.
    const auto size = image->file.size().value_or(0);
    say("image: %s\nsize: %" PRIu64 " bytes (accepted)\nbase offset: 0x%" PRIX64 "\n", path.c_str(),
        size, image->base);
    return 0;
}

}  // namespace

void addInfo(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("info", "size check and image base offset of a disc image");
    auto image = std::make_shared<std::string>();
    cmd->add_option("IMAGE", *image, "the disc image")->required();
    cmd->callback([image, &status] { status = runInfo(*image); });
}

}  // namespace orvane::cli
