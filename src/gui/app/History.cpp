#include "gui/app/History.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/journal/Undo.h"
#include "gui/app/Operations.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {

namespace {

using core::journal::EditState;
using core::journal::State;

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

QString sizeLabel(std::size_t bytes) {
    if (bytes < 10 * 1024) return QStringLiteral("%1 字节").arg(bytes);
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

}  // namespace

CHistory::CHistory(QWidget* owner, core::ImageContext& image, std::function<void()> changed)
    : QWidget(owner), m_image(image), m_changed(std::move(changed)) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("修改记录"));
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    m_table = new QTreeWidget(this);
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("操作"),
                              QStringLiteral("时间"), QStringLiteral("大小"),
                              QStringLiteral("状态")});
    m_undo = new QPushButton(QStringLiteral("撤销到此项"), this);
    m_redo = new QPushButton(QStringLiteral("重做到此项"), this);
    auto* again = new QPushButton(QStringLiteral("刷新"), this);
    connect(m_table, &QTreeWidget::currentItemChanged, this, [this] { chosenChanged(); });
    connect(m_undo, &QPushButton::clicked, this,
            [this] { undoTo(m_table->indexOfTopLevelItem(m_table->currentItem())); });
    connect(m_redo, &QPushButton::clicked, this,
            [this] { redoTo(m_table->indexOfTopLevelItem(m_table->currentItem())); });
    connect(again, &QPushButton::clicked, this, &CHistory::reload);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_undo);
    buttons->addWidget(m_redo);
    buttons->addStretch();
    buttons->addWidget(again);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_heading);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(560, 360);
}

void CHistory::reload() {
    namespace j = core::journal;
    const std::string path = m_image.imagePath(), home = m_image.programDir();
    // What the window shows is what the image holds: an interrupted edit is put back first.
    recoverOrTell(this, m_image);
    m_history = j::readHistory(home, path, false);
    m_states = j::editStates(m_history.entries);
    std::reverse(m_states.begin(), m_states.end());
    QString heading = path.empty() ? QStringLiteral("没有打开镜像。")
                                   : QStringLiteral("%1：%2 项修改")
                                         .arg(QString::fromStdString(path))
                                         .arg(m_states.size());
    if (!m_history.problem.empty()) {
        heading =
            QStringLiteral("修改记录无法读取（%1）；下一次修改时它会被改名保存，并开始新的记录。")
                .arg(QString::fromStdString(m_history.problem));
    } else if (!m_history.damaged.empty()) {
        heading += QStringLiteral("。修改记录有损坏的部分，其中的修改已丢失。");
    }
    m_heading->setText(heading);
    m_table->clear();
    QList<QTreeWidgetItem*> rows;
    for (const EditState& s : m_states) {
        const QString when = QDateTime::fromSecsSinceEpoch(s.edit->time)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        auto* row = new QTreeWidgetItem(
            QStringList{QString::number(s.edit->id), operationLabel(s.edit->operation), when,
                        sizeLabel(s.edit->bytesWritten), stateLabel(s)});
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
    }
    m_table->addTopLevelItems(rows);
    for (int column = 0; column < 4; ++column) m_table->resizeColumnToContents(column);
    if (!rows.isEmpty()) m_table->setCurrentItem(rows.first());
    chosenChanged();
}

void CHistory::chosenChanged() {
    const int row = m_table->indexOfTopLevelItem(m_table->currentItem());
    const bool valid = row >= 0 && row < static_cast<int>(m_states.size());
    m_undo->setEnabled(valid && m_states[static_cast<std::size_t>(row)].applied());
    m_redo->setEnabled(valid && m_states[static_cast<std::size_t>(row)].redoable);
}

void CHistory::undoTo(int row) { takeTo(row, false); }

void CHistory::redoTo(int row) { takeTo(row, true); }

void CHistory::takeTo(int row, bool redoing) {
    const auto chosen = [this, redoing](int r) {
        const EditState& s = m_states[static_cast<std::size_t>(r)];
        return redoing ? s.redoable : s.applied();
    };
    const int rows = static_cast<int>(m_states.size());
    if (row < 0 || row >= rows || !chosen(row)) return;
    // Undo: every edit still in force from the newest down to the chosen one. Redo: every undone
    // edit from the oldest up to the chosen one (the rows are newest first).
    int count = 0;
    for (int r = redoing ? row : 0; r < (redoing ? rows : row + 1); ++r) count += chosen(r) ? 1 : 0;
    const QString operation =
        operationLabel(m_states[static_cast<std::size_t>(row)].edit->operation);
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
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvane::gui
