/*
 * Shows the image's journal as a tree and turns a chosen row into an undo, a redo or a jump to a
 * checkpoint. reload puts back an interrupted edit, reads the journal into m_history, builds
 * m_rows from it newest first and fills the table with one top-level item per row. That shared
 * order lets a table index serve as an index into m_rows, on which the buttons' state and the
 * actions rely. An action asks first, then calls the journal, runs the owner's callback if
 * something was done, and ends in reload, since its rows are out of date by then.
 */
#include "gui/app/History.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/history/Described.h"
#include "core/history/Points.h"
#include "core/journal/Undo.h"
#include "gui/app/Operations.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {

namespace {

using core::journal::EditState;
using core::journal::State;

// The stored state of an interrupted edit comes first and settles the label; only a Done edit goes
// on to the undo flags. There redoable is tested before undone, because the plainer label would
// otherwise hide that a redo is possible. An edit that is done and in force gets an empty label.
QString stateLabel(const EditState& s) {
    switch (s.edit->state) {
        case State::RolledBack:
            return QStringLiteral("已回滚（中断）");
        case State::LeftAsIs:
            return QStringLiteral("中断，保持原样");
        case State::Begun:
            return QStringLiteral("中断");
        case State::Done:
            break;
    }
    if (s.redoable) return QStringLiteral("已撤销，可重做");
    if (s.undone) return QStringLiteral("已撤销");
    return {};
}

// Below 10 KB the exact count is shown; from there on it is rounded up. 10239 stays in bytes,
// 10240 gives 11263 / 1024 = 10 KB, and 10241 gives 11264 / 1024 = 11 KB.
QString sizeLabel(std::size_t bytes) {
    if (bytes < 10 * 1024) return QStringLiteral("%1 字节").arg(bytes);
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

}  // namespace

// Builds the controls but reads nothing: the table stays empty until the first reload, which the
// owner has to call. The image is held by reference and must outlive the window.
CHistory::CHistory(QWidget* owner, core::ImageContext& image, std::function<void()> changed)
    : QWidget(owner), m_image(image), m_changed(std::move(changed)) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("修改记录"));
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    m_table = new QTreeWidget(this);
    m_table->setUniformRowHeights(true);
    m_table->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("操作"),
                              QStringLiteral("时间"), QStringLiteral("大小"),
                              QStringLiteral("状态")});
    m_undo = new QPushButton(QStringLiteral("撤销到此项"), this);
    m_redo = new QPushButton(QStringLiteral("重做到此项"), this);
    auto* again = new QPushButton(QStringLiteral("刷新"), this);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("检查点名称"));
    m_set = new QPushButton(QStringLiteral("设置检查点"), this);
    m_goTo = new QPushButton(QStringLiteral("转到此检查点"), this);
    connect(m_set, &QPushButton::clicked, this, &CHistory::setCheckpoint);
    connect(m_name, &QLineEdit::returnPressed, this, &CHistory::setCheckpoint);
    connect(m_goTo, &QPushButton::clicked, this, [this] { goToCheckpoint(chosenRow()); });
    // This can fire while reload clears and refills the table, so chosenChanged checks the row
    // against m_rows each time.
    connect(m_table, &QTreeWidget::currentItemChanged, this, [this] { chosenChanged(); });
    connect(m_undo, &QPushButton::clicked, this, [this] { undoTo(chosenRow()); });
    connect(m_redo, &QPushButton::clicked, this, [this] { redoTo(chosenRow()); });
    connect(again, &QPushButton::clicked, this, &CHistory::reload);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_undo);
    buttons->addWidget(m_redo);
    buttons->addStretch();
    buttons->addWidget(again);
    auto* marks = new QHBoxLayout;
    marks->addWidget(m_name, 1);
    marks->addWidget(m_set);
    marks->addWidget(m_goTo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_heading);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    layout->addLayout(marks);
    resize(560, 360);
}

// Steps run in a fixed order: recover, read, rebuild m_rows, then the table. The newest row
// becomes the current one afterwards, whatever was chosen before.
void CHistory::reload() {
    namespace j = core::journal;
    const std::string path = m_image.imagePath(), home = m_image.programDir();
    // What the window shows is what the image holds: an interrupted edit is put back first.
    recoverOrTell(this, m_image);
    // The rows point into m_history.entries, so replacing m_history leaves the old ones dangling;
    // m_rows must be cleared and rebuilt before anything reads it.
    m_history = j::readHistory(home, path, false);
    const std::vector<EditState> states = j::editStates(m_history.entries);
    m_rows.clear();
    std::size_t edits = 0;
    {
        std::size_t s = 0;
        for (const j::Entry& e : m_history.entries) {
            // States come one per edit in journal order, so s advances only on an edit. For the
            // entries edit, checkpoint, edit the rows are the first edit with states[0], the
            // checkpoint with no state, and the second edit with states[1]. Entries of other kinds
            // get no row.
            if (e.kind == j::Kind::Edit) m_rows.push_back({&e, states[s++]});
            if (e.kind == j::Kind::Checkpoint) m_rows.push_back({&e, std::nullopt});
        }
        edits = s;
    }
    std::reverse(m_rows.begin(), m_rows.end());
    QString heading =
        path.empty() ? QStringLiteral("没有打开镜像。")
                     : QStringLiteral("%1：%2 项修改").arg(QString::fromStdString(path)).arg(edits);
    // An unreadable journal replaces the whole heading, since its count of edits means nothing; a
    // damaged one keeps the count and adds a warning.
    if (!m_history.problem.empty()) {
        heading =
            QStringLiteral("修改记录无法读取（%1）；下一次修改时它会被改名保存，并开始新的记录。")
                .arg(QString::fromStdString(m_history.problem));
    } else if (!m_history.damaged.empty()) {
        heading += QStringLiteral("。修改记录有损坏的部分，其中的修改已丢失。");
    }
    // What each edit changed, by field, in the words of the command line's diff.
    std::string fieldsProblem;
    // The outer optional is empty when no description was made at all, the inner one when a single
    // entry has none. The vector runs parallel to m_history.entries, not to m_rows.
    std::optional<std::vector<std::optional<std::vector<core::history::RecordLine>>>> described;
    if (!path.empty() && m_history.problem.empty() && !m_history.entries.empty())
        described = core::history::describeEntries(path, home, m_history, fieldsProblem);
    if (!fieldsProblem.empty())
        heading +=
            QStringLiteral("（无法显示字段：%1）").arg(QString::fromStdString(fieldsProblem));
    m_heading->setText(heading);
    m_table->clear();
    QList<QTreeWidgetItem*> rows;
    // Edits are numbered from the newest, 1, 2, …, as orvane-cli history numbers them and
    // undo --to takes them (the journal's own ids count undos, redos and marks as well); a
    // checkpoint stands between them, unnumbered.
    int number = 0;
    for (const Row& r : m_rows) {
        const j::Entry& e = *r.entry;
        const QString when =
            QDateTime::fromSecsSinceEpoch(e.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A missing state is what marks a checkpoint; *r.state may be read only on the other
        // branch.
        const bool checkpoint = !r.state;
        auto* row = new QTreeWidgetItem(QStringList{
            checkpoint ? QStringLiteral("-") : QString::number(++number),
            checkpoint ? QStringLiteral("检查点：%1").arg(QString::fromStdString(e.operation))
                       : operationLabel(e.operation),
            when, checkpoint ? QString() : sizeLabel(e.bytesWritten),
            checkpoint ? QString() : stateLabel(*r.state)});
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        if (checkpoint) {
            QFont bold = row->font(1);
            bold.setBold(true);
            row->setFont(1, bold);
        }
        // The row number cannot index described, because m_rows is reversed and skips entries. The
        // distance from the start of the entries gives the journal position: an entry that is
        // third in the journal has at = 2 wherever its row stands.
        const auto at = static_cast<std::size_t>(r.entry - m_history.entries.data());
        if (described && (*described)[at]) {
            for (const core::history::RecordLine& line : *(*described)[at]) {
                auto* child = new QTreeWidgetItem(row);
                child->setText(
                    0, QString::fromStdString(
                           line.label.empty() ? line.text : line.text + "  [" + line.label + "]"));
            }
        }
        rows << row;
    }
    m_table->addTopLevelItems(rows);
    // A field line runs across the columns (spanning takes effect once the row is in the tree).
    for (QTreeWidgetItem* row : rows) {
        for (int c = 0; c < row->childCount(); ++c) row->child(c)->setFirstColumnSpanned(true);
    }
    for (int column = 0; column < 4; ++column) m_table->resizeColumnToContents(column);
    // The caps keep a long operation name from pushing the time, size and state columns out of
    // view.
    m_table->setColumnWidth(0, std::min(m_table->columnWidth(0), 80));
    m_table->setColumnWidth(1, std::min(m_table->columnWidth(1), 320));
    if (!rows.isEmpty()) m_table->setCurrentItem(rows.first());
    // With an empty journal no item becomes current, so the buttons are set here explicitly.
    chosenChanged();
}

// Returns -1 when nothing is current, which the callers reject by their range checks.
int CHistory::chosenRow() const {
    QTreeWidgetItem* item = m_table->currentItem();
    // A field line stands for its edit.
    if (item && item->parent()) item = item->parent();
    return m_table->indexOfTopLevelItem(item);
}

// Undo needs an edit still in force, redo one that is redoable, and the jump a row without a
// state, so a checkpoint enables neither undo nor redo. Setting a checkpoint depends on no row,
// only on an image being named.
void CHistory::chosenChanged() {
    const int row = chosenRow();
    const bool valid = row >= 0 && row < static_cast<int>(m_rows.size());
    const Row* r = valid ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
    m_undo->setEnabled(r && r->state && r->state->applied());
    m_redo->setEnabled(r && r->state && r->state->redoable);
    m_goTo->setEnabled(r && !r->state);
    m_set->setEnabled(!m_image.imagePath().empty());
}

void CHistory::setCheckpoint() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        ui().message(this, QStringLiteral("请先输入检查点的名称。"));
        return;
    }
    const auto result = core::history::makeCheckpoint(m_image.imagePath(), m_image.programDir(),
                                                      name.toStdString());
    // On failure the name stays in the box, so the user can try again without typing it anew.
    if (!result.ok) {
        ui().message(
            this, QStringLiteral("无法设置检查点：%1").arg(QString::fromStdString(result.error)));
        return;
    }
    m_name->clear();
    reload();
}

// The checkpoint is looked up by its name, which its entry keeps in operation. wayTo gives the
// number of edits to undo or redo before anything is changed, and the question is built from it.
void CHistory::goToCheckpoint(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    if (r.state) return;
    const std::string name = r.entry->operation;
    const std::string image = m_image.imagePath(), home = m_image.programDir();
    const core::history::Way way = core::history::wayTo(image, home, name);
    const QString label = QString::fromStdString(name);
    if (!way.error.empty()) {
        ui().message(
            this,
            QStringLiteral("无法转到检查点“%1”：%2").arg(label, QString::fromStdString(way.error)));
        return;
    }
    // Nothing lies between the image and the checkpoint, so there is nothing to ask or do.
    if (way.back == 0 && way.forth == 0) {
        ui().message(this, QStringLiteral("镜像已处于检查点“%1”的状态。").arg(label));
        return;
    }
    const QString question =
        way.back > 0
            ? QStringLiteral("撤销 %1 项修改，回到检查点“%2”？").arg(way.back).arg(label)
            : QStringLiteral("重做 %1 项修改，前进到检查点“%2”？").arg(way.forth).arg(label);
    if (ui().message(this, question, MessageButtons::YesNo) != MessageAnswer::Yes) return;
    const auto result = core::history::goTo(image, home, name, way.back > 0, false);
    if (!result.ok)
        ui().message(this, QString::fromUtf8(way.back > 0 ? kUndoFailed : kRedoFailed)
                               .arg(undoFailureLabel(result.error)));
    // The test is on done, not on ok: a run that failed after some edits has still changed the
    // image, and the page must show that. reload follows in either case.
    if (!result.done.empty() && m_changed) m_changed();
    reload();
}

void CHistory::undoTo(int row) { takeTo(row, false); }

void CHistory::redoTo(int row) { takeTo(row, true); }

void CHistory::takeTo(int row, bool redoing) {
    // A row counts if the journal could take it in this direction. A checkpoint has no state and
    // so does not count.
    const auto chosen = [this, redoing](int r) {
        const Row& at = m_rows[static_cast<std::size_t>(r)];
        return at.state && (redoing ? at.state->redoable : at.state->applied());
    };
    const int rows = static_cast<int>(m_rows.size());
    if (row < 0 || row >= rows || !chosen(row)) return;
    // Undo: every edit still in force from the newest down to the chosen one. Redo: every undone
    // edit from the oldest up to the chosen one (the rows are newest first).
    int count = 0;
    // The journal takes a number of edits, not a row. With row 0 undone, row 1 a checkpoint and
    // rows 2 and 3 in force, undoing to row 3 scans rows 0 to 3 and gives 2. With rows 0 to 2
    // redoable and row 3 in force, redoing to row 1 scans rows 1 to 3 and also gives 2, leaving
    // row 0 undone.
    for (int r = redoing ? row : 0; r < (redoing ? rows : row + 1); ++r) count += chosen(r) ? 1 : 0;
    const QString operation =
        operationLabel(m_rows[static_cast<std::size_t>(row)].entry->operation);
    const QString question =
        count == 1 ? QString::fromUtf8(redoing ? kRedoQuestion : kUndoQuestion).arg(operation)
                   : (redoing ? QStringLiteral("重做 %1 项修改，直到“%2”（含）？")
                              : QStringLiteral("撤销 %1 项修改，直到“%2”（含）？"))
                         .arg(count)
                         .arg(operation);
    if (ui().message(this, question, MessageButtons::YesNo) != MessageAnswer::Yes) return;
    const std::string image = m_image.imagePath(), home = m_image.programDir();
    const auto result =
        redoing ? core::journal::redo(image, home, count) : core::journal::undo(image, home, count);
    if (!result.ok)
        ui().message(this, QString::fromUtf8(redoing ? kRedoFailed : kUndoFailed)
                               .arg(undoFailureLabel(result.error)));
    if (!result.done.empty() && m_changed) m_changed();
    reload();
}

void CHistory::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget does not react to Escape by itself. Hiding keeps the object, so the owner
    // can show it again.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvane::gui
