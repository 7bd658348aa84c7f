/*
 * Answers the info command: size and base offset of an image, and on request its digests and the
 * fingerprint of its tables. The image is opened once and read through that same handle
 * throughout. Results are printed as they are ready, so a later failure gives status 1 after the
 * first lines are already out. The progress bar goes to standard error and leaves standard output
 * to the results.
 */
#include <cinttypes>
#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"
#include "core/image/ImageHash.h"
#include "core/image/ProgramDir.h"
#include "core/platform/Process.h"
#include "core/tables/Fingerprint.h"

namespace orvane::cli {

namespace {

struct InfoOptions {
    std::string image;
    bool hash = false, fingerprint = false;
};

// A bar on standard error while it is a terminal, redrawn only when the percentage moves.
class ProgressBar {
public:
    explicit ProgressBar(std::uint64_t total)
        : m_total(total), m_shown(core::platform::isTerminal(stderr)) {}
    // Goes back to the start of the line and erases it, so that the next message does not land on
    // the remains of the bar.
    ~ProgressBar() {
        if (m_shown) tell("%s", "\r\033[K");
    }
    void operator()(std::uint64_t done) {
        // A total of 0 would mean dividing by zero below.
        if (!m_shown || m_total == 0) return;
        // Whole percentages, rounded down: 512 of 2048 bytes give 25, and a bar of 25 * 40 / 100 =
        // 10 marks padded to 40 columns.
        const int percent = static_cast<int>(done * 100 / m_total);
        if (percent == m_percent) return;
        m_percent = percent;
        constexpr int kWidth = 40;
        const std::string bar(static_cast<std::size_t>(percent * kWidth / 100), '#');
        tell("\rhashing [%-*s] %3d%%", kWidth, bar.c_str(), percent);
    }

private:
    std::uint64_t m_total;
    bool m_shown;
    // No percentage is below 0, so the first call draws even at 0%.
    int m_percent = -1;
};

int runInfo(const InfoOptions& o) {
    auto image = openTableImage(o.image, core::OpenMode::Read);
    if (!image) return 1;
    // A size that cannot be told counts as 0, which also keeps the progress bar from drawing.
    const auto size = image->file.size().value_or(0);
    say("image: %s\nsize: %" PRIu64 " bytes (accepted)\nbase offset: 0x%" PRIX64 "\n",
        o.image.c_str(), size, image->base);
    if (o.hash) {
        std::string error;
        std::optional<core::ImageDigests> digests;
        {
            // The inner block ends the bar's life before the error or the digests are printed.
            // std::ref has the hashing call this very bar: a copy would keep a percentage of its
            // own and erase the line when destroyed.
            ProgressBar bar(size);
            digests = core::hashImage(image->file, size, std::ref(bar), error);
        }
        if (!digests) return fail(o.image + ": " + error);
        say("crc32: %s\nmd5: %s\nsha1: %s\nsha256: %s\n", digests->crc32.c_str(),
            digests->md5.c_str(), digests->sha1.c_str(), digests->sha256.c_str());
    }
    // --hash includes the fingerprint, so giving both flags prints it once.
    if (o.hash || o.fingerprint) {
        const auto fingerprint = core::tables::tablesFingerprint(
            [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
                return image->file.read(at, bytes);
            },
            image->base, core::programDirectory());
        if (!fingerprint) return fail(o.image + ": the image could not be read");
        say("tables: %s\n", fingerprint->c_str());
    }
    return 0;
}

}  // namespace

void addInfo(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("info", "size check and image base offset of a disc image");
    cmd->footer(
        "--hash reads the whole image once and prints its CRC-32, MD5, SHA-1 and SHA-256 (as "
        "crc32,\n"
        "md5sum, sha1sum and sha256sum print them), with a progress bar while standard error is "
        "a\n"
        "terminal, and the tables fingerprint. The tables fingerprint (\"tables:\", alone with\n"
        "--fingerprint) is a SHA-256 of the game data the editor edits, every table's live "
        "records:\n"
        "the same for the 1 GB and the 4 GB image of the same data, and what a changeset names "
        "as its\n"
        "base.");
    // Kept alive by the callback, since parsing fills it after this function returns.
    auto o = std::make_shared<InfoOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image")->required();
    cmd->add_flag("--hash", o->hash,
                  "the whole image's CRC-32, MD5, SHA-1 and SHA-256, and the tables fingerprint");
    cmd->add_flag("--fingerprint", o->fingerprint,
                  "the tables fingerprint only (a few hundred kilobytes read)");
    cmd->callback([o, &status] { status = runInfo(*o); });
}

}  // namespace orvane::cli
