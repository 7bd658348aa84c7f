/*
 * Fills a combo box, sizes its open list and tips cut text. Entries go into a string list model
 * that the box owns, unless a model from elsewhere is set. The open list's width is measured from
 * these entries when it opens, while the tooltip is worked out from the closed box each time one
 * is asked for.
 */
#include "gui/dialog/DropDown.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QToolTip>

#include "gui/dialog/DialogUnits.h"

namespace orvane::gui {

DropDown::DropDown(QWidget* parent) : QComboBox(parent) {}

void DropDown::addEntries(const QStringList& entries) {
    auto* own = qobject_cast<QStringListModel*>(model());
    // Rows already there are kept: with 3 present and 2 added, rows 3 and 4 are inserted empty,
    // then given their texts.
    if (own && own->parent() == this && own->rowCount() > 0) {
        const int first = own->rowCount();
        own->insertRows(first, static_cast<int>(entries.size()));
        for (int i = 0; i < entries.size(); ++i) own->setData(own->index(first + i), entries[i]);
    } else if (own && own->parent() == this) {
        // An empty model of the box's own takes the whole list at once, without a copy per row.
        own->setStringList(entries);
    } else if (count() == 0 && model()->parent() == this) {
        setModel(new QStringListModel(entries, this));  // the box's first model is deleted
    } else {
        addItems(entries);  // a model set from outside keeps its kind
    }
}

// At 96 dpi, 12 units give 18 px.
int DropDown::closedHeight() { return dialogUnitsToPixels(12); }

int DropDown::popupWidth() const {
    // Measured again only when the entries changed: a list of 1,566 names is measured once.
    if (m_widestFor != count()) {
        const QFontMetrics metrics(view()->font());
        m_widest = 0;
        for (int i = 0; i < count(); ++i)
            m_widest = std::max(m_widest, metrics.horizontalAdvance(itemText(i)));
        m_widestFor = count();
    }
    const int margins =
        2 * view()->frameWidth() + 8 + view()->verticalScrollBar()->sizeHint().width();
    return std::max(width(), m_widest + margins);
}

QString DropDown::cutTextTip() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style's text field leaves out the frame and arrow, so the text is compared with the room
    // it really has.
    const QRect text =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QString shown = currentText();
    return fontMetrics().horizontalAdvance(shown) > text.width() ? shown : QString();
}

void DropDown::showPopup() {
    // Set before the base call, which lays out the list, and at each opening, since entries or box
    // width may have changed.
    view()->setMinimumWidth(popupWidth());
    QComboBox::showPopup();
}

bool DropDown::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QString tip = cutTextTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // Ignored, the event can still reach the parent widget.
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        }
        return true;
    }
    return QComboBox::event(event);
}

}  // namespace orvane::gui
