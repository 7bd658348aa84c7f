#include "gui/dialog/FindBar.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "core/tables/Query.h"
#include "gui/dialog/ListBox.h"

namespace orvane::gui {

namespace {

std::string searchForm(const QString& text) { return core::tables::searchForm(text.toStdString()); }

// A key that starts a search: a printable character typed without Ctrl or Alt. Space is left to
// the list (it selects there).
bool startsSearch(const QKeyEvent* key) {
    // Shift is not in the mask, so capitals start a search too.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
}

}  // namespace

// The shared constructor runs first, while m_list and m_combo are both still null, so nothing in
// it may ask for rows.
FindBar::FindBar(QListWidget* list, Numbering numbering)
    : FindBar(list, list, std::move(numbering)) {
    m_list = list;
}

FindBar::FindBar(QComboBox* combo, Numbering numbering)
    : FindBar(combo, combo->view(), std::move(numbering)) {
    m_combo = combo;
}

FindBar::FindBar(QWidget* target, QAbstractItemView* view, Numbering numbering)
    : QFrame(target->parentWidget()),
      m_target(target),
      m_view(view),
      m_numbering(std::move(numbering)) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("名称或编号"));
    m_summary = new QLabel(this);
    m_summary->setIndent(2);
    layout->addWidget(m_field);
    layout->addWidget(m_summary);
    connect(m_field, &QLineEdit::textChanged, this, [this] { narrow(); });
    m_field->installEventFilter(this);
    m_target->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    hide();
}

int FindBar::rowCount() const { return m_list ? m_list->count() : m_combo->count(); }

QString FindBar::rowText(int row) const {
    return m_list ? m_list->item(row)->text() : m_combo->itemText(row);
}

void FindBar::setRowHidden(int row, bool hidden) {
    if (m_list) {
        m_list->setRowHidden(row, hidden);
    } else if (auto* view = qobject_cast<QListView*>(m_combo->view())) {
        view->setRowHidden(row, hidden);
    }
}

void FindBar::open(const QString& text) {
    // The clear button at the first opening, not at start-up: its icon is looked up through
    // every image format plugin Qt has (SVG among them), which a bar never opened needs not.
    m_field->setClearButtonEnabled(true);
    place();
    // The list's rows start below the bar while it is open, so that none is hidden under it.
    if (auto* box = dynamic_cast<ListBox*>(m_list))
        box->setTopRoom(height() - m_list->frameWidth());
    show();
    raise();
    m_field->setFocus();
    m_field->setText(text);
    m_field->end(false);
    narrow();
}

void FindBar::dismiss() {
    for (int row = 0; row < rowCount(); ++row) setRowHidden(row, false);
    m_shown.clear();
    if (auto* box = dynamic_cast<ListBox*>(m_list)) box->setTopRoom(0);
    hide();
    m_target->setFocus();
    if (m_list && m_list->currentItem()) m_list->scrollToItem(m_list->currentItem());
}

void FindBar::place() {
    const QRect list = m_target->geometry();
    // The 2 stands for the layout's top and bottom margins of 1 px each.
    const int height = m_field->sizeHint().height() + m_summary->sizeHint().height() + 2;
    setGeometry(list.x(), list.y(), std::max(list.width(), 120), height);
}

void FindBar::narrow() {
    const QString typed = m_field->text();
    const std::string form = searchForm(typed);
    m_shown.clear();
    m_preferred = -1;
    for (int row = 0; row < rowCount(); ++row) {
        const bool byNumber = !form.empty() && searchForm(m_numbering(row)) == form;
        const bool byName =
            !form.empty() && searchForm(rowText(row)).find(form) != std::string::npos;
        const bool shown = form.empty() || byNumber || byName;
        setRowHidden(row, !shown);
        if (!shown) continue;
        m_shown << row;
        if (byNumber && m_preferred < 0) m_preferred = row;
    }
    showSummary();
}

void FindBar::showSummary() {
    const QString whole = summary();
    // The bar widens (while it is open, never narrowing) to fit its line where the page has
    // room to the right of the list; what still does not fit is elided.
    const int margins = width() - m_summary->contentsRect().width() + 2 * m_summary->indent();
    // A space to spare: eliding measures a line a little wider than its advance.
    const int wanted =
        m_summary->fontMetrics().horizontalAdvance(whole + QLatin1Char(' ')) + margins;
    const int pageRoom = parentWidget() ? parentWidget()->width() - x() : width();
    if (wanted > width() && pageRoom > width()) resize(std::min(wanted, pageRoom), height());
    const int room = m_summary->contentsRect().width() - 2 * m_summary->indent();
    const QString shown = m_summary->fontMetrics().elidedText(whole, Qt::ElideRight, room);
    m_summary->setText(shown);
    m_summary->setToolTip(shown == whole ? QString() : whole);
}

void FindBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (isVisible()) showSummary();
}

QString FindBar::summary() const {
    if (m_field->text().trimmed().isEmpty()) return QStringLiteral("输入名称或编号");
    if (m_shown.isEmpty()) {
        // A text that names a record the list does not hold now (a unit of another chapter):
        // what Enter takes.
        const QString there =
            m_elsewhereName ? m_elsewhereName(m_field->text().trimmed()) : QString();
        return there.isEmpty() ? QStringLiteral("没有找到") : QStringLiteral("回车转到 ") + there;
    }
    const int first = m_preferred >= 0 ? m_preferred : m_shown.first();
    QString text = QStringLiteral("%1 项，首项编号 %2").arg(m_shown.size()).arg(m_numbering(first));
    // A combo box's rows are out of sight while one types: the first one is named.
    if (m_combo) text += QStringLiteral("：") + rowText(first).trimmed();
    return text;
}

void FindBar::take() {
    if (m_field->text().trimmed().isEmpty()) return;
    // Settled before dismiss(), which empties m_shown. The value is -1 when no row matched.
    const int row = m_preferred >= 0 ? m_preferred : m_shown.isEmpty() ? -1 : m_shown.first();
    if (row >= 0 && row < rowCount()) {
        dismiss();
        choose(row);
        return;
    }
    // Without a matching row the callback gets the trimmed text; the bar stays open for another
    // try unless the callback reports a hit.
    if (m_elsewhere && m_elsewhere(m_field->text().trimmed())) dismiss();
}

void FindBar::choose(int row) {
    if (m_list) {
        // As a click would: the list's selection handler loads the record.
        m_list->setCurrentRow(row);
        m_list->scrollToItem(m_list->item(row));
    } else {
        m_combo->setCurrentIndex(row);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so it is sent by hand for handlers connected to it.
        emit m_combo->activated(row);
    }
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            take();
            return true;
        }
    } else if (watched == m_field && event->type() == QEvent::ShortcutOverride) {
        // Escape and Enter belong to the bar while it has the focus, not to the window.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which the
            // first branch then handles.
            event->accept();
            return true;
        }
    } else if (watched == m_target && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Find)) {
            open();
            return true;
        }
        if (startsSearch(key) && m_target->isEnabled()) {
            // Keys that reach the list while the bar is open (the list clicked meanwhile) go on
            // into the bar.
            if (isOpen()) {
                m_field->insert(key->text());
                m_field->setFocus();
            } else {
                open(key->text());
            }
            // Consumed here, or the list's own keyboard search would act on the same character.
            return true;
        }
    } else if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        // Each row's number, as the command line numbers the record.
        const auto* help = static_cast<QHelpEvent*>(event);
        // The filter sits on the viewport, so the event's position is already in the coordinates
        // indexAt() expects.
        const QModelIndex index = m_view->indexAt(help->pos());
        if (index.isValid()) {
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("编号 %1").arg(m_numbering(index.row())), m_view);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace orvane::gui
