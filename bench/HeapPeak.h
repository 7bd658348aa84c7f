#pragma once

#include <cstddef>

// The bytes the program holds through operator new, and the most it held since the last reset:
// the memory of what a benchmark does, free of what the process holds anyway. C code's own
// malloc (libcsv's small buffer of a cell) is not counted.
namespace orvane::bench::heap {

void resetPeak();
std::size_t peak();  // bytes more than were held at the reset

}  // namespace orvane::bench::heap
