#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/image/ImageContext.h"
#include "core/image/ImageFile.h"
#include "core/tables/Query.h"

class QAction;
class QTreeWidget;
class QLabel;

namespace orvane::gui {

inline const char* const kWhereUsedEntry = "查找引用…";

// A place the editor can show: an ally on the ally page, or an enemy unit (by its key) on the
// enemy page; a class or an item (by its index in its table) on its page.
struct RecordPlace {
    enum class PageKind { Ally, Enemy, Class, Item } page = PageKind::Ally;
    int ally = -1;  // the ally, class or item index
    QString unitKey;
};
using GoTo = std::function<void(const RecordPlace&)>;

// One row of the window: the page, the ally's or enemy's name as that page lists it, and the
// box that holds the record.
struct UsageRow {
    RecordPlace place;
    QString page, name, slot;
};

// The allies and enemy units that use an item or a class, read from the image in one pass over
// the ally table and the chapters' unit blocks. Nothing when the image cannot be read.
std::optional<std::vector<UsageRow>> findUsages(core::ImageFile& file, std::uint64_t base,
                                                const std::string& programDir,
                                                core::tables::Referent referent, int number);

// The box a table field names, in the pages' words: "class" 职业, "slot3_item" 第 3 栏,
// "inventory2_item" 携带袋第 2 格.
QString slotLabel(const std::string& field);

// "查找引用…": a small tool window listing the uses; a double-click (or Enter) shows that ally
// or enemy on its page. Closing only hides it; it is filled again for each record asked about.
class CWhereUsed : public QWidget {
    Q_OBJECT
public:
    CWhereUsed(QWidget* owner, GoTo goTo);
    void showUsages(const QString& what, const std::vector<UsageRow>& rows);
    QTreeWidget* table() const { return m_table; }
    // Shows the row's ally or enemy, as a double-click does.
    void goToRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GoTo m_goTo;
    QLabel* m_heading;
    QTreeWidget* m_table;
    std::vector<UsageRow> m_rows;
};

// The "查找引用…" entry of a page's context menu and the window it opens.
class WhereUsedEntry : public QObject {
    Q_OBJECT
public:
    WhereUsedEntry(QWidget* page, core::ImageContext& image);
    QAction* action() const { return m_action; }
    void setGoTo(GoTo goTo) { m_goTo = std::move(goTo); }
    // What the entry looks up next (`what` heads the window); nothing disables the entry.
    void setSubject(core::tables::Referent referent, std::optional<int> number,
                    const QString& what);
    // Reads the uses from the image and shows them; the image-missing message when it cannot.
    void lookUp();
    CWhereUsed* window() const { return m_window; }

private:
    QWidget* m_page;
    core::ImageContext& m_image;
    QAction* m_action;
    GoTo m_goTo;
    CWhereUsed* m_window = nullptr;
    core::tables::Referent m_referent = core::tables::Referent::Item;
    std::optional<int> m_number;
    QString m_what;
};

}  // namespace orvane::gui
