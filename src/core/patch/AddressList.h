#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::core::patch {

// One region a patch carries: bytes [imageStart, imageEnd) of the image (before the image base
// is added) are bytes [patchStart, patchEnd) of the work file.
struct AddressEntry {
    std::uint64_t imageStart, imageEnd, patchStart, patchEnd;
};

inline constexpr int kAddressEntries = 532;
inline constexpr std::size_t kAddressListBytes = 20'107;

// The address list compiled into the program: 532 entries of four CRLF-separated decimal lines.
std::string_view addressListResource();

// Reads the first 532 entries of an address list text. Image lines must have 8 or 9
// characters and patch lines 6 or 7; the value of a line is the sum of (character − '0') × 10^k
// as it always was, digits or not. Returns nothing at the first line of another length, or
// when the text ends before the 532nd entry.
std::optional<std::vector<AddressEntry>> parseAddressList(std::string_view text);

}  // namespace orvane::core::patch
