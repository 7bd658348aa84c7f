/*
 * Finds the ally and enemy records that refer to one numbered entry and lists them in a tool
 * window from which each can be shown. A page names its current entry through setSubject, which
 * also enables the action; triggering that runs lookUp, which opens the image for reading, lets
 * findUsages scan both tables, closes the image and hands the rows to CWhereUsed. Each row keeps
 * the place of its record, and activating it passes that place to the callback.
 */
#include "gui/usage/WhereUsed.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/tables/Compare.h"
#include "core/tables/TableOps.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/ToolWindow.h"

namespace orvane::gui {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// "slot3_item" → 3 for `prefix` "slot"; −1 when the field is not of that form.
int numberIn(const std::string& field, const std::string& prefix) {
    if (!field.starts_with(prefix) || !field.ends_with("_item")) return -1;
    // The 5 is the length of "_item": "inventory12_item" has 16 characters, and 16 − 9 − 5 leaves
    // the 2 of "12". A bare "slot_item" leaves nothing and is refused on the next line, before
    // stoi could throw on it.
    const std::string digits = field.substr(prefix.size(), field.size() - prefix.size() - 5);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

}  // namespace

// Numbers are shown as the field spells them, without an offset, and 0 counts as valid because
// only −1 means no match. A field of no known form is shown under its own name.
QString slotLabel(const std::string& field) {
    if (field == "class") return QStringLiteral("职业");
    if (const int n = numberIn(field, "slot"); n >= 0) return QStringLiteral("第 %1 栏").arg(n);
    if (const int n = numberIn(field, "inventory"); n >= 0)
        return QStringLiteral("携带袋第 %1 格").arg(n);
    return fromUtf8(field);
}

std::optional<std::vector<UsageRow>> findUsages(core::ImageFile& file, std::uint64_t base,
                                                const std::string& programDir,
                                                core::tables::Referent referent, int number) {
    namespace t = core::tables;
    const t::ReadSource read = [&file](std::uint64_t at, std::span<std::uint8_t> bytes) {
        return file.read(at, bytes);
    };
    std::vector<UsageRow> rows;
    for (const t::Table* table : {&t::alliesTable(), &t::enemiesTable()}) {
        const auto side = t::readSide(*table, read, base, programDir);
        // One unreadable table voids the whole result, including ally rows already gathered, so a
        // returned list always covers both tables.
        if (!side) return std::nullopt;
        const t::Table& bound = side->table();
        const bool allies = table == &t::alliesTable();
        for (const t::Use& use : t::usesOf(bound, side->data, referent, number)) {
            UsageRow row;
            row.place.page = allies ? RecordPlace::PageKind::Ally : RecordPlace::PageKind::Enemy;
            // Allies are addressed by index and enemies by record key; the page set above tells
            // the receiver which of the two to read.
            if (allies) {
                row.place.ally = use.index;
                row.page = QStringLiteral("我军人物");
                row.name = fromUtf8(t::recordName(bound, use.index));
            } else {
                row.place.unitKey = fromUtf8(bound.recordKey(use.index));
                row.page = QStringLiteral("个体敌人");
                const std::string name = t::recordName(bound, use.index);
                // An enemy's label always comes first, followed by its name or, when that is
                // empty, by its key, so the part after the wide space still identifies the unit.
                row.name = fromUtf8(bound.label(use.index)) + QStringLiteral("　") +
                           (name.empty() ? row.place.unitKey : fromUtf8(name));
            }
            row.slot = slotLabel(use.field);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

CWhereUsed::CWhereUsed(QWidget* owner, GoTo goTo) : QWidget(owner), m_goTo(std::move(goTo)) {
    // A small caption and no task-bar button, as the map window has.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("查找引用"));
    m_heading = new QLabel(this);
    m_table = new QTreeWidget(this);
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setHeaderLabels(
        {QStringLiteral("页面"), QStringLiteral("名称"), QStringLiteral("位置")});
    m_table->header()->setStretchLastSection(true);
    connect(m_table, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { goToRow(m_table->indexOfTopLevelItem(item)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_heading);
    layout->addWidget(m_table);
    resize(380, 300);
}

void CWhereUsed::showUsages(const QString& what, const std::vector<UsageRow>& rows) {
    // goToRow uses the row number directly as an index into this copy. The tree must therefore
    // keep the order of `rows`; sorting it would send a click to another record.
    m_rows = rows;
    m_heading->setText(
        rows.empty() ? QStringLiteral("%1：没有我军人物或个体敌人使用。").arg(what)
                     : QStringLiteral("%1：%2 处使用（双击转到）").arg(what).arg(rows.size()));
    m_table->clear();
    QList<QTreeWidgetItem*> items;
    for (const UsageRow& row : rows)
        items << new QTreeWidgetItem(QStringList{row.page, row.name, row.slot});
    m_table->addTopLevelItems(items);
    for (int column = 0; column < 2; ++column) m_table->resizeColumnToContents(column);
}

void CWhereUsed::goToRow(int row) {
    // The lower bound matters because indexOfTopLevelItem returns −1 for an item it does not find.
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_goTo) return;
    m_goTo(m_rows[static_cast<std::size_t>(row)].place);
}

void CWhereUsed::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

WhereUsedEntry::WhereUsedEntry(QWidget* page, core::ImageContext& image)
    : QObject(page),
      m_page(page),
      m_image(image),
      m_action(new QAction(QString::fromUtf8(kWhereUsedEntry), this)) {
    m_action->setEnabled(false);
    connect(m_action, &QAction::triggered, this, &WhereUsedEntry::lookUp);
}

// Without a number the action is disabled. A window already open keeps its old rows until the next
// lookUp.
void WhereUsedEntry::setSubject(core::tables::Referent referent, std::optional<int> number,
                                const QString& what) {
    m_referent = referent;
    m_number = number;
    m_what = what;
    m_action->setEnabled(number.has_value());
}

void WhereUsedEntry::lookUp() {
    // Disabling the action does not stop a direct call, and `*m_number` below needs a value.
    if (!m_number) return;
    auto file = openImageOrTell(m_page, m_image, core::OpenMode::Read);
    if (!file) return;
    const auto rows =
        findUsages(*file, m_image.baseOffset(), m_image.programDir(), m_referent, *m_number);
    file->close();
    // The window is made on the first lookup and reused afterwards. It receives m_goTo by value at
    // that moment, so the callback has to be set before then.
    if (!m_window) m_window = new CWhereUsed(m_page, m_goTo);
    m_window->showUsages(m_what, rows.value_or(std::vector<UsageRow>{}));
    showToolWindow(m_window, m_page);
}

}  // namespace orvane::gui
