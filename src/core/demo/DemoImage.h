#pragma once

#include <string>

namespace orvane::core {

// Makes the demo image at `path`: a sparse file of the smaller accepted size whose game tables
// carry made-up but plausible content. An existing file is left alone. Returns false with
// `error` set when the file cannot be made.
bool createDemoImage(const std::string& path, std::string* error);

}  // namespace orvane::core
