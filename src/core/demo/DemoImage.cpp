/*
 * Builds a demo image in two steps: createDemoImage has the platform layer create and stretch an
 * empty file, then opens the same path as an ImageFile and lets the table writers fill it.
 * makeDemoImage decides whether an image is to be built at all, runs createDemoImage on a
 * temporary name and moves the result over the target. A build that fails removes its unfinished
 * file.
 */
#include "core/demo/DemoImage.h"

#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoTables.h"
#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"
#include "core/platform/Files.h"

namespace orvane::core {

bool createDemoImage(const std::string& path, std::string* error, std::uint64_t size) {
    if (baseOffsetForSize(size) < 0) {
        if (error) *error = path + ": " + wrongSizeReason(size);
        return false;
    }
    platform::OpenOptions options;
    options.access = platform::Access::Write;
    options.disposition = platform::Disposition::CreateNew;
    platform::Failure why = platform::Failure::None;
    std::string message;
    auto file = platform::File::open(path, options, &why, &message);
    if (!file) {
        // An existing file counts as success with its content unread, so a caller who needs a new
        // image has to clear the path first.
        if (why == platform::Failure::Exists) return true;
        if (error) *error = path + ": " + message;
        return false;
    }
    // Sparse: only the tables written below take space on the disk.
    bool ok = file->resize(size);
    if (!ok && error) *error = path + ": " + file->error();
    // close() stands left of && so that it runs after a failed resize too.
    ok = file->close() && ok;
    if (!ok) {
        platform::removeFile(path);
        return false;
    }
    auto image = ImageFile::open(path, OpenMode::ReadWrite);
    if (!image || !writeDemoClassTable(*image) || !writeDemoItemTable(*image) ||
        !writeDemoAllyTables(*image) || !writeDemoEnemyBlocks(*image)) {
        if (error) *error = path + ": cannot write the demo tables";
        image.reset();  // a file held open cannot be removed on every system
        platform::removeFile(path);
        return false;
    }
    return true;
}

DemoOutcome makeDemoImage(const std::string& path, bool force, const OutputRules& rules,
                          std::string& error, std::uint64_t size) {
    const platform::PathInfo info = platform::inspect(path);
    if (info.failure != platform::Failure::Missing) {
        if (info.directory) {
            error = path + ": is a directory";
            return DemoOutcome::Failed;
        }
        if (!info.regular) {
            error = path + ": not a regular file; it was not overwritten";
            return DemoOutcome::Failed;
        }
        if (!force) return DemoOutcome::Kept;  // an image made before is used again
        if (auto problem = outputProblem(path, rules)) {
            error = *problem;
            return DemoOutcome::Failed;
        }
    }
    // The process id keeps two running programs apart. A leftover under this name goes first,
    // since createDemoImage would take it for a finished image.
    const std::string temp = path + ".part-" + std::to_string(platform::processId());
    platform::removeFile(temp);
    std::string why;
    if (!createDemoImage(temp, &why, size)) {
        platform::removeFile(temp);
        error = path + ": cannot be written (" + why + ")";
        return DemoOutcome::Failed;
    }
    // Up to here an older image at the path is untouched.
    if (!platform::replaceFile(temp, path)) {
        platform::removeFile(temp);
        error = path + ": cannot be written (it could not be put in place)";
        return DemoOutcome::Failed;
    }
    return DemoOutcome::Made;
}

}  // namespace orvane::core
