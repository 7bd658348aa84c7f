#pragma once

#include <QString>

namespace orvane::gui {

// Whether the picture file at `path` can be decoded without its compressed body inflating to
// more than its header's size accounts for. A PNG's body is inflated here first, with a bound
// taken from its header and nothing kept (a few milliseconds for a sheet): a small file that
// inflates to gigabytes would otherwise hold the decoder for seconds, however large the picture
// it claims. Other formats (BMP) hold their pixels as they are, or in run lengths the decoder
// bounds by the header's size: they pass.
bool inflatesWithinItsSize(const QString& path);

}  // namespace orvane::gui
