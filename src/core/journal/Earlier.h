#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/journal/Journal.h"

namespace orvane::core::journal {

// A run of the image's bytes: an absolute position and a length.
struct Span {
    std::uint64_t position = 0;
    std::size_t length = 0;
};

// What `spans` (joined in their order; they hold `now` today) held before each write the
// journal tells of, newest first: the first of those states that `wanted` takes, or nothing
// when none is. Only writes that ended count (edits, undos and redos marked done), each taken
// back by its before bytes; the entries must carry their regions (readAll with the bytes).
std::optional<std::vector<std::uint8_t>> earlierBytes(
    const std::vector<Entry>& entries, std::span<const Span> spans,
    std::span<const std::uint8_t> now,
    const std::function<bool(std::span<const std::uint8_t>)>& wanted);

}  // namespace orvane::core::journal
