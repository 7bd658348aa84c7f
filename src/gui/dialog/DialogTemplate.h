#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/FieldDef.h"

namespace orvane::gui {

enum class ControlKind {
    PushButton,
    Edit,
    Static,
    GroupBox,
    EtchedLine,  // a sunken horizontal line between rows of controls
    CheckBox,
    RadioButton,
    ComboBox,  // drop-down list, never sorted: the selection index is the entry number
    ListBox,
    TabControl,
    ProgressBar,
    Icon,
};

// Control styles, as a bit set.
enum Style : std::uint32_t {
    kNone = 0,
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kReadOnly = 1u << 2,
    kGroup = 1u << 3,  // starts a group of radio buttons (up to the next kGroup)
    kAutoHScroll = 1u << 4,
    kTabsBottom = 1u << 5,  // tab control: tab buttons along the bottom edge
    kDefault = 1u << 6,     // the default push button
    kMultiline = 1u << 7,
    kRightAlign = 1u << 8,
    kNumber = 1u << 9,        // edit box: typing takes digits only
    kCenter = 1u << 10,       // edit box: text centred
    kMultiSelect = 1u << 11,  // list box: a click toggles an entry
};

// The id of labels and frames that nothing addresses.
inline constexpr int kNoId = -1;

// One control of a dialog template; position and size in dialog units.
struct ControlSpec {
    int id;
    ControlKind kind;
    const char* caption;  // UTF-8; nullptr for none
    int x, y, w, h;
    std::uint32_t style = kNone;
};

// A numbered dialog template: a top-level dialog with a caption, or a child page without one.
struct DialogTemplate {
    int id;
    const char* caption;  // nullptr for a child page
    int width, height;    // dialog units
    std::vector<ControlSpec> controls;
    bool child = false;
    bool popup = false;  // a top-level window without caption, drawn with a thin border
};

// "生命[0,50]": a box's caption and the range it takes, as its label shows them; kept for the
// program's life, as a template's texts are.
inline const char* rangedLabel(std::string_view caption, int min, int max) {
    static std::deque<std::string> labels;
    return labels
        .emplace_back(std::string(caption) + "[" + std::to_string(min) + "," + std::to_string(max) +
                      "]")
        .c_str();
}
// The same for a field: its caption and its range.
inline const char* rangedLabel(const core::FieldDef& def) {
    return rangedLabel(def.caption, def.min, def.max);
}

}  // namespace orvane::gui
