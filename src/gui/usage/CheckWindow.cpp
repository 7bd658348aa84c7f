/*
 * Runs the data check over an image and presents its findings in two tool windows, a filterable
 * list and a short notice. checkImage produces the findings, and showFindings keeps a copy that
 * refilter turns into rows whenever the filter text changes. A row carries the index of its
 * finding, so activating it leads through goToRow and placeOf to the callback that shows the
 * record. The notice works from an Impact instead: tell words what a change introduced, and its
 * button runs the callback given at construction.
 */
#include "gui/usage/CheckWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "core/tables/Query.h"
#include "gui/dialog/ToolWindow.h"

namespace orvane::gui {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

QString severityText(const core::check::Finding& f) {
    return f.error() ? QStringLiteral("错误") : QStringLiteral("警告");
}

// The name is joined only when there is one, so table "items" with key "12" and no name gives
// "items 12" without a trailing space.
QString recordText(const core::check::Finding& f) {
    return fromUtf8(f.table + " " + f.key + (f.name.empty() ? "" : " " + f.name));
}

}  // namespace

// The table name decides both the page and how the record is addressed: enemies go by their key,
// while allies, classes and items all put their index into `ally`. That field therefore means
// something only together with `page`.
std::optional<RecordPlace> placeOf(const core::check::Finding& f) {
    RecordPlace place;
    if (f.table == "allies") {
        place.page = RecordPlace::PageKind::Ally;
        place.ally = f.index;
    } else if (f.table == "enemies") {
        place.page = RecordPlace::PageKind::Enemy;
        place.unitKey = fromUtf8(f.key);
    } else if (f.table == "classes") {
        place.page = RecordPlace::PageKind::Class;
        place.ally = f.index;
    } else if (f.table == "items") {
        place.page = RecordPlace::PageKind::Item;
        place.ally = f.index;
    } else {
        return std::nullopt;
    }
    return place;
}

std::optional<std::vector<core::check::Finding>> checkImage(core::ImageFile& file,
                                                            std::uint64_t base,
                                                            const std::string& programDir) {
    // The lambda only borrows `file`; opening and closing it stay with the caller.
    return core::check::checkSource(
        [&file](std::uint64_t at, std::span<std::uint8_t> bytes) { return file.read(at, bytes); },
        base, programDir, {});
}

CCheckWindow::CCheckWindow(QWidget* owner, GoTo goTo) : QWidget(owner), m_goTo(std::move(goTo)) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("数据检查"));
    m_heading = new QLabel(this);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("筛选"));
    m_filter->setClearButtonEnabled(true);
    m_table = new QTreeWidget(this);
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setHeaderLabels({QStringLiteral("严重性"), QStringLiteral("规则"),
                              QStringLiteral("记录"), QStringLiteral("字段"),
                              QStringLiteral("原因")});
    m_table->header()->setStretchLastSection(true);
    connect(m_table, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { goToRow(m_table->indexOfTopLevelItem(item)); });
    connect(m_filter, &QLineEdit::textChanged, this, [this] { refilter(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_heading);
    layout->addWidget(m_filter);
    layout->addWidget(m_table);
    resize(640, 360);
}

// The filter text is left alone, so new findings are at once narrowed by whatever was typed
// before.
void CCheckWindow::showFindings(const std::vector<core::check::Finding>& findings) {
    m_findings = findings;
    refilter();
}

void CCheckWindow::refilter() {
    const std::string wanted = core::tables::searchForm(m_filter->text().toStdString());
    m_table->clear();
    QList<QTreeWidgetItem*> items;
    int errors = 0, shown = 0;
    for (std::size_t i = 0; i < m_findings.size(); ++i) {
        const core::check::Finding& f = m_findings[i];
        // Counted before the filter can skip the finding, so the heading's totals cover the whole
        // check and only `shown` follows the filter. With 5 findings, 2 of them errors, and 1
        // match, it tells 2 errors, 3 warnings and 1 shown.
        errors += f.error() ? 1 : 0;
        const QStringList cells{severityText(f), fromUtf8(std::string(f.rule->id)), recordText(f),
                                fromUtf8(f.field + " " + f.value), fromUtf8(f.reason)};
        // The cells are searched as one joined line, so a match in any column keeps the row. Both
        // sides must go through searchForm, or folded filter text would miss unfolded cells.
        if (!wanted.empty() &&
            core::tables::searchForm(cells.join(QLatin1Char(' ')).toStdString()).find(wanted) ==
                std::string::npos)
            continue;
        auto* item = new QTreeWidgetItem(cells);
        // Filtering makes row numbers differ from positions in m_findings: if finding 1 of 0, 1
        // and 2 is skipped, row 1 shows finding 2. goToRow reads the position back from here.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        items << item;
        ++shown;
    }
    m_table->addTopLevelItems(items);
    for (int column = 0; column < 4; ++column) m_table->resizeColumnToContents(column);
    const int warnings = static_cast<int>(m_findings.size()) - errors;
    QString heading =
        m_findings.empty()
            ? QStringLiteral("没有发现问题。")
            : QStringLiteral("%1 个错误，%2 个警告（双击转到）").arg(errors).arg(warnings);
    if (!wanted.empty()) heading += QStringLiteral("；显示 %1 项").arg(shown);
    m_heading->setText(heading);
}

void CCheckWindow::goToRow(int row) {
    QTreeWidgetItem* item = m_table->topLevelItem(row);
    // topLevelItem gives null for a row out of range, −1 included, so such a row ends here.
    if (!item || !m_goTo) return;
    const auto index = static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt());
    // A finding whose table has no page yields no place, and activating its row then does nothing.
    if (const auto place = placeOf(m_findings[index])) m_goTo(*place);
}

void CCheckWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Counts units, not findings: the sets hold each key once, so an ally with two E101 findings adds
// 1. Allies and enemies have separate sets because the same key may occur in both tables. Only the
// sides that have units are named in the sentence.
QString unitsLeftUnequippable(const core::check::Impact& impact) {
    std::set<std::string> allies, enemies;
    for (const core::check::Finding& f : impact.introduced) {
        if (f.rule->id != "E101") continue;
        (f.table == "allies" ? allies : enemies).insert(f.key);
    }
    if (allies.empty() && enemies.empty()) return {};
    QString who;
    if (!allies.empty()) who = QStringLiteral("%1 名我军").arg(allies.size());
    if (!allies.empty() && !enemies.empty()) who += QStringLiteral("和 ");
    if (!enemies.empty()) who += QStringLiteral("%1 个敌人").arg(enemies.size());
    return QStringLiteral("此修改使 %1装备了无法装备的道具").arg(who);
}

CCheckNotice::CCheckNotice(QWidget* owner, std::function<void()> openWindow) : QWidget(owner) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("数据检查"));
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_open = new QPushButton(QString::fromUtf8(kCheckEntry), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // The callback is copied into the lambda because the click comes long after the constructor
    // has returned. It must hold a target, as it is called directly.
    connect(m_open, &QPushButton::clicked, this, [this, openWindow] {
        hide();
        openWindow();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(420, 140);
}

// `impact.introduced` must hold at least one finding, since its first one is described below.
// Callers have to leave out the call when a change introduced nothing.
void CCheckNotice::tell(const core::check::Impact& impact) {
    QStringList lines;
    if (const QString units = unitsLeftUnequippable(impact); !units.isEmpty()) lines << units;
    const int errors = impact.introducedErrors();
    const int warnings = static_cast<int>(impact.introduced.size()) - errors;
    QString count;
    // The joining word appears only when both counts are above zero: 1 error and 2 warnings give
    // "1 个错误和 2 个警告", 2 warnings alone give "2 个警告".
    if (errors) count = QStringLiteral("%1 个错误").arg(errors);
    if (errors && warnings) count += QStringLiteral("和 ");
    if (warnings) count += QStringLiteral("%1 个警告").arg(warnings);
    lines << QStringLiteral("此修改带来 %1，第一个：").arg(count);
    lines << QString::fromStdString(core::check::describe(impact.introduced.front()));
    m_text->setText(lines.join(QLatin1Char('\n')));
    showToolWindow(this, parentWidget());
}

void CCheckNotice::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvane::gui
