/*
 * Lets one list of calls serve both directions: each call looks at m_take and either writes the
 * member into its control or reads the control back. A number being read passes through parsing,
 * the limits of its type and then the caller's range, and the member is assigned only after all
 * three. The first refusal goes through fail(), whose flag is not reset, so every pass needs a
 * fresh object.
 */
#include "gui/dialog/DataExchange.h"

#include <QLineEdit>

#include "gui/dialog/Dialog.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {
namespace {

// An integer with optional sign and surrounding blanks, nothing else.
std::optional<long long> parseInteger(const QString& text) {
    // Blanks around the number are dropped, so " 12 " gives 12, while "1 2", "12.5" and an empty
    // box give no value.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // Parsing into a type wider than any of the members lets 256 or 70000 arrive intact and be
    // refused by the caller instead of wrapping. Text too long even for this type clears ok.
    const long long v = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

bool DataExchange::hiddenFromUser(int id) const {
    // A box the user cannot see cannot be mended by the user either: its value is not taken
    // (nor checked), so the member keeps what was loaded and goes back as read.
    const QWidget* w = m_dialog.control(id);
    // isHidden() tests the box's own state, so a box that is out of sight only because its page is
    // not shown still counts. A showing pass fills hidden boxes as usual.
    return m_take && w && w->isHidden();
}

void DataExchange::fail(int id, const QString& message) {
    m_failed = true;
    ui().message(&m_dialog, message);
    if (QWidget* w = m_dialog.control(id)) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    }
}

// Both bounds are inclusive and a missing one is not tested: with 0 and 15, the value 15 passes
// and 16 is refused.
bool DataExchange::checkRange(int id, long long value, std::optional<long long> min,
                              std::optional<long long> max) {
    if ((min && value < *min) || (max && value > *max)) {
        fail(id, QString::fromUtf8(ddxmessage::kOutOfRange)
                     .arg(QString::number(min.value_or(0)), QString::number(max.value_or(0))));
        return false;
    }
    return true;
}

void DataExchange::text(int id, QString& value) {
    if (skip() || hiddenFromUser(id)) return;
    if (m_take)
        value = m_dialog.text(id);
    else
        m_dialog.setText(id, value);
}

void DataExchange::uint8(int id, std::uint8_t& value, std::optional<int> min,
                         std::optional<int> max) {
    if (skip() || hiddenFromUser(id)) return;
    if (!m_take) return m_dialog.setText(id, QString::number(value));
    const auto v = parseInteger(m_dialog.text(id));
    // The byte limits come before the caller's range, so with a range of 0 to 15 an entry of 300
    // gets the byte message and 20 gets the range message.
    if (!v || *v < 0 || *v > 255) return fail(id, QString::fromUtf8(ddxmessage::kNotByte));
    if (!checkRange(id, *v, min, max)) return;
    value = static_cast<std::uint8_t>(*v);
}

void DataExchange::int16(int id, std::int16_t& value, std::optional<int> min,
                         std::optional<int> max) {
    if (skip() || hiddenFromUser(id)) return;
    if (!m_take) return m_dialog.setText(id, QString::number(value));
    const auto v = parseInteger(m_dialog.text(id));
    if (!v || *v < INT16_MIN || *v > INT16_MAX)
        return fail(id, QString::fromUtf8(ddxmessage::kNotShort));
    if (!checkRange(id, *v, min, max)) return;
    value = static_cast<std::int16_t>(*v);
}

void DataExchange::uint32(int id, std::uint32_t& value, std::optional<std::uint32_t> min,
                          std::optional<std::uint32_t> max) {
    if (skip() || hiddenFromUser(id)) return;
    if (!m_take) return m_dialog.setText(id, QString::number(value));
    const auto v = parseInteger(m_dialog.text(id));
    // The comparison runs in long long, so 4294967295 is accepted and 4294967296 refused before
    // the cast could cut it down.
    if (!v || *v < 0 || *v > UINT32_MAX)
        return fail(id, QString::fromUtf8(ddxmessage::kNotUnsigned));
    if (!checkRange(id, *v, min, max)) return;
    value = static_cast<std::uint32_t>(*v);
}

// Unlike the text and number boxes, check boxes and combos are taken even while hidden, so a
// hidden combo can carry a selection.
void DataExchange::check(int id, bool& value) {
    if (skip()) return;
    if (m_take)
        value = m_dialog.isChecked(id);
    else
        m_dialog.setChecked(id, value);
}

void DataExchange::comboIndex(int id, int& value) {
    if (skip()) return;
    if (m_take)
        value = m_dialog.curSel(id);
    else
        m_dialog.setCurSel(id, value);
}

}  // namespace orvane::gui
