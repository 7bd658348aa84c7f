#pragma once

#include <optional>
#include <string>
#include <string_view>

// Code page 936 (GBK), converted by the system: iconv here, the Windows tables there.
namespace orvane::core {

// GBK bytes to UTF-8. A byte sequence that is not valid GBK becomes U+FFFD; never fails.
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK bytes, or nothing when a character has no GBK code (or the input is not UTF-8).
std::optional<std::string> utf8ToGbk(std::string_view utf8);

}  // namespace orvane::core
