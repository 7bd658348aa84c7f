#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/records/FieldDef.h"

namespace orvane::gui {

class Dialog;

// The wording of the validation messages, as the users of the original know them.
namespace ddxmessage {
inline const char* const kNotShort = "请键入一个整数。";
inline const char* const kNotByte = "“请填入一个在0和255之间的整数。”";
inline const char* const kNotUnsigned = "“请填入一个正整数。”";
inline const char* const kOutOfRange = "“请填入一个在%1和%2之间的整数。”";
}  // namespace ddxmessage

// Moves values between a dialog's controls and its members, in one direction per pass: show
// (members to controls) or take (controls to members, validating). A taking pass stops at the
// first failing box: the box gets the focus with its text selected, the message is shown, and
// every later call of the pass does nothing. Members of a failed pass keep what was taken
// before the failure. Boxes hidden from the user are neither taken nor checked.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool take) : m_dialog(dialog), m_take(take) {}

    bool taking() const { return m_take; }
    bool failed() const { return m_failed; }

    void text(int id, QString& value);
    // Edit boxes of numbers. A range, where given, is checked after the number is read.
    void uint8(int id, std::uint8_t& value, std::optional<int> min = {},
               std::optional<int> max = {});
    void int16(int id, std::int16_t& value, std::optional<int> min = {},
               std::optional<int> max = {});
    void uint32(int id, std::uint32_t& value, std::optional<std::uint32_t> min = {},
                std::optional<std::uint32_t> max = {});
    // The same, in the range the record's field list gives the field.
    void uint8(int id, std::uint8_t& value, const core::FieldDef& def) {
        uint8(id, value, def.min, def.last());
    }
    void int16(int id, std::int16_t& value, const core::FieldDef& def) {
        int16(id, value, def.min, def.last());
    }
    void check(int id, bool& value);
    void comboIndex(int id, int& value);  // −1 for no selection

private:
    bool skip() const { return m_failed; }
    bool hiddenFromUser(int id) const;
    void fail(int id, const QString& message);
    bool checkRange(int id, long long value, std::optional<long long> min,
                    std::optional<long long> max);

    Dialog& m_dialog;
    bool m_take;
    bool m_failed = false;
};

}  // namespace orvane::gui
