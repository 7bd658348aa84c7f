#pragma once

#include <cstdint>
#include <string>

#include "core/image/ImageSize.h"

namespace orvane::core {

// Makes the demo image at `path`: a sparse file of `size` (one of the accepted sizes) whose game
// tables, and their reference copies, carry made-up but plausible content at that size's base.
// An existing file is left alone. Returns false with `error` set when the file cannot be made.
bool createDemoImage(const std::string& path, std::string* error,
                     std::uint64_t size = kSmallImageSize);

}  // namespace orvane::core
