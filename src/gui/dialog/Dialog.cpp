/*
 * Builds a window or an embedded page from a template and lets derived dialogs reach its controls
 * by number. The constructor creates the widgets in template order and registers those with an id,
 * together with the group they fall in. The accessors look a widget up by id and branch on its
 * actual Qt class. Setting a text, a tick or a selection blocks the widget's signals, so the
 * handlers connected here answer the user and not the program. Timers carry the caller's own ids,
 * translated to and from Qt's by two maps that must change together.
 */
#include "gui/dialog/Dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <algorithm>
#include <deque>

#include "gui/dialog/DialogUnits.h"
#include "gui/dialog/DropDown.h"
#include "gui/dialog/ListBox.h"
#include "gui/dialog/TabControl.h"

namespace orvane::gui {

namespace {
// The bytes are read as UTF-8 up to the terminating null; a null pointer gives an empty caption.
QString caption(const char* text) { return text ? QString::fromUtf8(text) : QString(); }
}  // namespace

Dialog::Dialog(const DialogTemplate& tmpl, QWidget* parent) : QDialog(parent), m_popup(tmpl.popup) {
    // Qt::Widget takes away the window flag a QDialog has by default, so the page is embedded in
    // its parent instead of opening on its own.
    if (tmpl.child) setWindowFlags(Qt::Widget);
    if (tmpl.popup) setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (tmpl.caption) setWindowTitle(caption(tmpl.caption));
    setFont(dialogFont());
    setFixedSize(dialogUnitsToPixels(tmpl.width), dialogUnitsToPixels(tmpl.height));

    int group = 0;
    for (const ControlSpec& entry : tmpl.controls) {
        // Counted before the entry is registered, so the entry carrying kGroup is the first member
        // of the new group. Controls ahead of any kGroup are in group 0.
        if (entry.style & kGroup) ++group;
        QWidget* widget = createControl(entry);
        widget->setProperty("controlId", entry.id);
        widget->setGeometry(dialogUnitsToPixels(entry.x), dialogUnitsToPixels(entry.y),
                            dialogUnitsToPixels(entry.w), dialogUnitsToPixels(entry.h));
        if (entry.kind == ControlKind::ComboBox) {
            // The template's height includes the drop-down list; the closed box is one line,
            // never higher than the rows of the templates leave it (a font with tall lines
            // would otherwise make each box hide the bottom of the one above).
            widget->resize(widget->width(), std::min(widget->height(), DropDown::closedHeight()));
        }
        widget->setEnabled(!(entry.style & kDisabled));
        widget->setVisible(!(entry.style & kHidden));
        if (entry.id == kNoId) continue;  // a label nothing refers to
        // Ids have to be unique within a template: a lookup returns one widget, and a second one
        // with the same id would be out of reach.
        m_controls.insert(entry.id, widget);
        m_groupOf.insert(entry.id, group);
    }
}

QWidget* Dialog::createControl(const ControlSpec& entry) {
    switch (entry.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(caption(entry.caption), this);
            // Inside a QDialog, push buttons are auto-default unless told otherwise, and Enter
            // could then press one that the template did not mark with kDefault. Enter on a
            // focused button is handled by clickFocusedButton().
            button->setAutoDefault(false);
            button->setDefault(entry.style & kDefault);
            return button;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            edit->setReadOnly(entry.style & kReadOnly);
            if (entry.style & kNumber) {
                // The pattern admits digits and the empty text but no sign, and sets no upper
                // limit. Emptiness and range are still to be checked when the value is taken.
                static const QRegularExpression digits(QStringLiteral("[0-9]*"));
                edit->setValidator(new QRegularExpressionValidator(digits, edit));
            }
            if (entry.style & kRightAlign) edit->setAlignment(Qt::AlignRight);
            if (entry.style & kCenter) edit->setAlignment(Qt::AlignHCenter);
            return edit;
        }
        case ControlKind::Static: {
            auto* label = new QLabel(caption(entry.caption), this);
            if (entry.style & kRightAlign) label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            return label;
        }
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(caption(entry.caption), this);
            // The frame is a sibling of the controls drawn inside it, not their parent. Placed at
            // the bottom of the stack, it neither covers them nor takes their clicks, whatever the
            // template order.
            box->lower();
            return box;
        }
        case ControlKind::EtchedLine: {
            auto* line = new QFrame(this);
            line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            return line;
        }
        case ControlKind::CheckBox:
            return new QCheckBox(caption(entry.caption), this);
        case ControlKind::RadioButton: {
            // Grouping follows the template (kGroup), not the parent widget.
            auto* radio = new QRadioButton(caption(entry.caption), this);
            // All radio buttons share the dialog as parent, so Qt's own exclusivity would merge
            // the groups into one. onClicked() does the unticking instead.
            radio->setAutoExclusive(false);
            return radio;
        }
        case ControlKind::ComboBox: {
            auto* combo = new DropDown(this);
            combo->setMaxVisibleItems(20);
            return combo;
        }
        case ControlKind::ListBox: {
            auto* list = new ListBox(this);
            if (entry.style & kMultiSelect)
                list->setSelectionMode(QAbstractItemView::MultiSelection);
            return list;
        }
        case ControlKind::TabControl:
            return new TabControl(
                entry.style & kTabsBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth, this);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            bar->setValue(0);
            return bar;
        }
        case ControlKind::Icon:
            return new QLabel(this);
    }
    // Reached only by a kind without a case above. The constructor uses the result unchecked, so
    // it must not be null.
    return new QWidget(this);
}

void Dialog::setText(int id, const QString& text) {
    QWidget* w = control(id);
    // QSignalBlocker and qobject_cast both accept null, so a null widget falls through every
    // branch and nothing happens.
    const QSignalBlocker blocker(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        // setText() leaves the cursor at the end; moving it back shows the beginning of a text
        // longer than the box.
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        box->setTitle(text);
    }
}

// Reads combos as well, although setText() does not write them: their text follows from
// setCurSel(). Kinds not listed give an empty string.
QString Dialog::text(int id) const {
    QWidget* w = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title();
    return {};
}

// Ticks or unticks this one button only. Setting a radio button by program leaves the rest of its
// group to the caller.
void Dialog::setChecked(int id, bool checked) {
    if (auto* button = controlAs<QAbstractButton>(id)) {
        const QSignalBlocker blocker(button);
        button->setChecked(checked);
    }
}

bool Dialog::isChecked(int id) const {
    auto* button = controlAs<QAbstractButton>(id);
    return button && button->isChecked();
}

void Dialog::setCurSel(int id, int index) {
    QWidget* w = control(id);
    const QSignalBlocker blocker(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An index outside the entries selects nothing: in a combo of 10, both 10 and -1 clear the
        // choice.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
        // The selection is dropped along with the current row, because curSel() looks at the
        // selection first.
        if (index < 0) list->clearSelection();
    } else if (auto* tabs = qobject_cast<TabControl*>(w)) {
        tabs->setCurrentIndex(index);
    }
}

int Dialog::curSel(int id) const {
    QWidget* w = control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        // A list can have a current row with nothing selected, for instance after merely getting
        // the focus; that counts as no choice.
        return list->selectedItems().isEmpty() ? -1 : list->currentRow();
    }
    if (auto* tabs = qobject_cast<TabControl*>(w)) return tabs->currentIndex();
    return -1;
}

// Entries are appended to those already there. Qt selects the first entry added to an empty combo,
// so the index is put back to -1 and the box starts without a choice.
void Dialog::addStrings(int id, const QStringList& entries) {
    QWidget* w = control(id);
    const QSignalBlocker blocker(w);
    if (auto* box = qobject_cast<DropDown*>(w)) {
        box->addEntries(entries);
        box->setCurrentIndex(-1);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->addItems(entries);
        combo->setCurrentIndex(-1);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->addItems(entries);
    }
}

void Dialog::addStrings(int id, const std::vector<std::string>& utf8Entries) {
    // The same name list fills many boxes (eight slots, four pages): converted once, the boxes
    // share its strings. The lists converted last are kept, with the bytes they were made from.
    struct Converted {
        std::vector<std::string> utf8;
        QStringList entries;
    };
    static std::deque<Converted> recent;
    for (const Converted& c : recent) {
        // The whole contents are compared, so a list whose names have changed is converted anew
        // instead of matching its old form.
        if (c.utf8 == utf8Entries) return addStrings(id, c.entries);
    }
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(utf8Entries.size()));
    for (const std::string& e : utf8Entries) entries << QString::fromStdString(e);
    // At most 16 lists are kept. A hit does not move its list, so the seventeenth different list
    // pushes out the one converted earliest, even if it was used a moment ago.
    if (recent.size() == 16) recent.pop_front();
    recent.push_back({utf8Entries, entries});
    addStrings(id, entries);
}

void Dialog::showControl(int id, bool visible) {
    if (QWidget* w = control(id)) w->setVisible(visible);
}

void Dialog::enableControl(int id, bool enabled) {
    if (QWidget* w = control(id)) w->setEnabled(enabled);
}

QList<int> Dialog::radioGroup(int id) const {
    QList<int> ids;
    // Group numbers start at 0, so -1 for an unknown id matches no control and the result is
    // empty.
    const int group = m_groupOf.value(id, -1);
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        // Group numbers are given to every registered control, so those that are not radio buttons
        // have to be filtered out.
        if (m_groupOf.value(it.key()) == group && qobject_cast<QRadioButton*>(it.value())) {
            ids.append(it.key());
        }
    }
    // The result is in ascending id order, which need not be the order of the template.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void Dialog::onClicked(int id, std::function<void()> handler) {
    auto* button = controlAs<QAbstractButton>(id);
    if (!button) return;
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    // `clicked` is emitted for the user's clicks and keys only, never for setChecked().
    connect(button, &QAbstractButton::clicked, this,
            [this, id, radio, handler = std::move(handler)] {
                // With Qt's exclusivity off, clicking a ticked radio button would untick it, so it
                // is ticked again before the others in its group are cleared. The handler runs
                // last and sees the final state. A radio button that is not registered through
                // here does not clear its group when clicked.
                if (radio) {
                    setChecked(id, true);
                    for (int other : radioGroup(id)) {
                        if (other != id) setChecked(other, false);
                    }
                }
                handler();
            });
}

void Dialog::onSelChange(int id, std::function<void()> handler) {
    QWidget* w = control(id);
    // QComboBox emits activated when the user picks an entry, even the one already selected, so
    // the handler may run without a change.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        connect(combo, qOverload<int>(&QComboBox::activated), this, [handler] { handler(); });
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        // The selection, not the current row: a list that merely gets the focus moves its
        // current row to the first entry without the user choosing anything.
        connect(list, &QListWidget::itemSelectionChanged, this, [handler] { handler(); });
    } else if (auto* tabs = qobject_cast<TabControl*>(w)) {
        // This signal also follows changes made by program; setCurSel() keeps the handler quiet by
        // blocking it.
        connect(tabs, &TabControl::currentChanged, this, [handler] { handler(); });
    }
}

void Dialog::onEditChange(int id, std::function<void()> handler) {
    if (auto* edit = controlAs<QLineEdit>(id)) {
        // textEdited is emitted for the user's edits and not for setText().
        connect(edit, &QLineEdit::textEdited, this, [handler] { handler(); });
    }
}

void Dialog::setTimer(int timerId, int milliseconds) {
    // Setting a running timer restarts it. Without this the earlier Qt timer would go on firing
    // under the same id.
    killTimer(timerId);
    const int qtId = startTimer(milliseconds);
    m_qtTimerToTimerId.insert(qtId, timerId);
    m_timerIdToQtTimer.insert(timerId, qtId);
}

void Dialog::killTimer(int timerId) {
    if (!m_timerIdToQtTimer.contains(timerId)) return;
    const int qtId = m_timerIdToQtTimer.take(timerId);
    m_qtTimerToTimerId.remove(qtId);
    // The qualified name is needed: this class's killTimer() hides Qt's and expects the caller's
    // id, not Qt's.
    QObject::killTimer(qtId);
}

void Dialog::timerEvent(QTimerEvent* event) {
    if (m_qtTimerToTimerId.contains(event->timerId())) {
        // The id is looked up before the call, so onTimer() may stop or restart its own timer.
        onTimer(m_qtTimerToTimerId.value(event->timerId()));
    } else {
        // A timer that is not in the map was not started by setTimer() and is left to the base
        // class.
        QDialog::timerEvent(event);
    }
}

void Dialog::onTimer(int) {}

// Makes Enter press the push button that has the focus. False means the key was not used, because
// it is another key or no visible, enabled push button has the focus, and the caller goes on with
// it.
bool Dialog::clickFocusedButton(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    event->accept();
    button->click();
    return true;
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (isWindow()) {
        // The focused button goes first; otherwise QDialog gives Enter to the default button and
        // lets Escape reject the dialog.
        if (clickFocusedButton(event)) return;
        return QDialog::keyPressEvent(event);
    }
    // A page inside another window: Enter and Escape belong to the window around it, as in a
    // dialog whose child dialogs pass them up (a page that closed itself would vanish). A
    // control that uses Enter itself (a find bar, a button, an open drop-down) never lets it
    // come here.
    event->ignore();
}

bool Dialog::userMessage(int) { return false; }

void Dialog::setVisible(bool visible) {
    // A popup is centred only until it has a position: move() sets WA_Moved, so a later show
    // leaves it where it is.
    if (visible && m_popup && isWindow() && !testAttribute(Qt::WA_Moved)) {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QScreen* shownOn = owner ? owner->screen() : screen();
        const QRect room = shownOn ? shownOn->availableGeometry() : QRect(QPoint(0, 0), size());
        // Centred over the owner's window with its frame or, without an owner, in the usable area
        // of the screen.
        const QRect over = owner ? owner->frameGeometry() : room;
        QPoint at = over.center() - QPoint(width() / 2, height() / 2);
        // Keeps the popup on the screen. With room from 0 to 1919 and a width of 400, x is held
        // between 0 and 1519. For a popup wider than the room the inner max makes both limits
        // equal to the left edge, as std::clamp needs a lower limit no greater than the upper.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
        move(at);
    }
    QDialog::setVisible(visible);
}

void Dialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!m_popup) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    // A frameless popup gets its outline here. A one-pixel pen draws one pixel beyond the
    // rectangle's width and height, so both are reduced by one to keep the right and bottom edges
    // visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orvane::gui
