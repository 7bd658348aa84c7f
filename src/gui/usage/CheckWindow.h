#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/check/Check.h"
#include "core/image/ImageFile.h"
#include "gui/usage/WhereUsed.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvane::gui {

inline const char* const kCheckEntry = "数据检查…";

// Where a finding's record is shown: its page and the record there; nothing for a table no page
// lists by record (the growth records, the personal weapon table).
std::optional<RecordPlace> placeOf(const core::check::Finding& finding);

// Every table of the image checked, as `orvane-cli check` checks it. Nothing when the image
// cannot be read.
std::optional<std::vector<core::check::Finding>> checkImage(core::ImageFile& file,
                                                            std::uint64_t base,
                                                            const std::string& programDir);

// "数据检查…": a small tool window of the findings (severity, rule, record, field, reason),
// filtered as the find bar filters a list (width, kana and case folded); a double-click (or
// Enter) shows the record on its page, as the where-used window does.
class CCheckWindow : public QWidget {
    Q_OBJECT
public:
    CCheckWindow(QWidget* owner, GoTo goTo);
    void showFindings(const std::vector<core::check::Finding>& findings);
    QTreeWidget* table() const { return m_table; }
    QLineEdit* filter() const { return m_filter; }
    // Shows the record of the visible row `row`, as a double-click does.
    void goToRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refilter();

    GoTo m_goTo;
    QLabel* m_heading;
    QLineEdit* m_filter;
    QTreeWidget* m_table;
    std::vector<core::check::Finding> m_findings;
};

// What a confirm introduced, said without a question after it has written: the first finding,
// the units left with an item they cannot equip, and a button that opens the window.
class CCheckNotice : public QWidget {
    Q_OBJECT
public:
    CCheckNotice(QWidget* owner, std::function<void()> openWindow);
    void tell(const core::check::Impact& impact);
    QLabel* text() const { return m_text; }
    QPushButton* openButton() const { return m_open; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_text;
    QPushButton* m_open;
};

// "此修改使 3 名我军和 41 个敌人装备了无法装备的道具": the allies and enemy units a change leaves
// with an equipped item their class cannot equip; empty when there are none.
QString unitsLeftUnequippable(const core::check::Impact& impact);

}  // namespace orvane::gui
