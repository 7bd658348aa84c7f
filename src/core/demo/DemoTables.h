#pragma once

#include "image/ImageFile.h"

namespace orvane::core {

// Writes made-up but plausible game tables (live and backup copies) into the demo image.
bool writeDemoClassTable(ImageFile& image);
bool writeDemoItemTable(ImageFile& image);

}  // namespace orvane::core
