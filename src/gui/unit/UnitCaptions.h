#pragma once

#include <array>

#include "core/unit/UnitRecord.h"

namespace orvane::gui {

// The captions of the 14 weapon levels, in the order of the unit record, as the ally and the
// enemy page both show them: the fields'.
inline constexpr std::array<const char*, 14> kProficiencyCaptions = [] {
    std::array<const char*, 14> captions{};
    for (std::size_t i = 0; i < captions.size(); ++i)
        captions[i] = core::unitdefs::kProficiencies[i].caption.data();
    return captions;
}();

}  // namespace orvane::gui
