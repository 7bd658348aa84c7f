#pragma once

#include <cstdint>
#include <string>

#include "core/files/OutputFile.h"
#include "core/image/ImageSize.h"

namespace orvane::core {

// Makes the demo image at `path`: a sparse file of `size` (one of the accepted sizes) whose game
// tables, and their reference copies, carry made-up but plausible content at that size's base.
// An existing file is left alone. Returns false with `error` set when the file cannot be made.
bool createDemoImage(const std::string& path, std::string* error,
                     std::uint64_t size = kSmallImageSize);

enum class DemoOutcome { Made, Kept, Failed };

// The demo image at `path` as the program offers it (`orvane-cli demo`, the editor's first
// start): an image already there is kept unless `force`, and then replaced only as `rules`
// allow; a new one is made beside the target under a private name and put in its place when
// whole, so that an interrupted run never leaves half an image where one was. Failed sets
// `error`, naming the path. `size` as for createDemoImage.
DemoOutcome makeDemoImage(const std::string& path, bool force, const OutputRules& rules,
                          std::string& error, std::uint64_t size = kSmallImageSize);

}  // namespace orvane::core
