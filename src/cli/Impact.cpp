/*
 * Prints what a set of writes does to the findings of check and answers whether the caller may go
 * on. One overload works out the impact by reading through the open image and hands it to the
 * other, which does the reporting and the refusing.
 */
#include "Impact.h"

#include "Io.h"
#include "core/image/ProgramDir.h"

namespace orvane::cli {

bool impactAllows(const std::optional<core::check::Impact>& impact, bool noNewErrors) {
    if (!impact) {
        fail("the image could not be read");
        return false;
    }
    // Printed before any refusal, so a refused change still shows its findings.
    for (const std::string& line : core::check::describeImpact(*impact)) say("%s\n", line.c_str());
    if (noNewErrors) {
        if (const std::string refusal = core::check::newErrorsRefusal(*impact, "--no-new-errors");
            !refusal.empty()) {
            tell("orvane-cli: %s\n", refusal.c_str());
            return false;
        }
    }
    return true;
}

bool impactAllows(OpenImage& image, const std::vector<core::check::Write>& writes, bool noNewErrors,
                  const std::vector<core::check::Known>& known) {
    const auto impact = core::check::impactOfWrites(
        [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
            return image.file.read(at, bytes);
        },
        image.base, core::programDirectory(), writes, known);
    return impactAllows(impact, noNewErrors);
}

}  // namespace orvane::cli
