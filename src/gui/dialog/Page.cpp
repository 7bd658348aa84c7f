/*
 * Base for dialogs that edit one record of the image: it loads the record, moves values between
 * members and controls, guards the confirm and tells whether the user has changed anything.
 * loadRecord() notes the record's position and the image it came from; beginConfirm() checks that
 * this image is still in use, opens it and reads the controls before handing the file back for
 * writing. For pending edits, the event filter takes a snapshot of the controls at the first
 * touch, and hasPendingEdits() compares it with their present state.
 */
#include "gui/dialog/Page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <vector>

#include "core/image/ImageSize.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {

void Page::showContextMenu(const QPoint& at, const QList<QAction*>& own) {
    QMenu menu(this);
    menu.addActions(own);
    if (!window()->actions().isEmpty()) {
        if (!own.isEmpty()) menu.addSeparator();
        menu.addActions(window()->actions());
    }
    menu.exec(at);
}

void Page::contextMenuEvent(QContextMenuEvent* event) {
    if (window()->actions().isEmpty()) {
        Dialog::contextMenuEvent(event);
        return;
    }
    showContextMenu(event->globalPos(), {});
}

FindBar* Page::addFindBar(int id, std::function<QString(int row)> numbering) {
    FindBar* bar = nullptr;
    if (auto* list = controlAs<QListWidget>(id)) {
        bar = new FindBar(list, std::move(numbering));
    } else if (auto* combo = controlAs<QComboBox>(id)) {
        bar = new FindBar(combo, std::move(numbering));
    }
    if (!bar) return nullptr;
    // One shortcut serves all bars of the page. A second one on the same key would be ambiguous to
    // Qt, which then activates neither.
    if (m_findBars.isEmpty()) {
        auto* find = new QShortcut(QKeySequence::Find, this);
        find->setContext(Qt::WidgetWithChildrenShortcut);
        connect(find, &QShortcut::activated, this, [this] {
            for (FindBar* b : m_findBars) {
                if (b->isOpen()) {
                    b->field()->setFocus();
                    return;
                }
            }
            // With no bar open, the one whose list has the focus is opened, else the first one
            // added.
            FindBar* chosen = m_findBars.first();
            for (FindBar* b : m_findBars) {
                if (b->target()->hasFocus()) chosen = b;
            }
            chosen->open();
        });
    }
    m_findBars << bar;
    return bar;
}

// The template is kept by address, not copied, so it must outlive the page: controlState() walks
// its controls later.
Page::Page(const DialogTemplate& tmpl, core::ImageContext& image, QWidget* parent)
    : Dialog(tmpl, parent), m_image(image), m_template(&tmpl) {
    rememberLoad();
    // Every box of the template tells the page of the user's first touch.
    for (const ControlSpec& c : tmpl.controls) {
        if (QWidget* w = c.id != kNoId ? control(c.id) : nullptr) w->installEventFilter(this);
    }
}

void Page::rememberLoad() {
    m_baseline.reset();
    m_loadedPath = m_image.imagePath();
    m_loadedBase = m_image.baseOffset();
}

std::optional<core::ImageFile> Page::openImage(core::OpenMode mode) {
    return openImageOrTell(this, m_image, mode);
}

bool Page::writeImage(core::ImageFile& file, std::uint64_t position,
                      std::span<const std::uint8_t> bytes, const std::string& operation) {
    return writeImageOrTell(this, m_image, file, position, bytes, operation);
}

bool Page::loadRecord(std::uint64_t tableOffset, int index, int stride,
                      std::span<std::uint8_t> record) {
    auto file = openImage(core::OpenMode::Read);
    // Returns before any member changes, so the page keeps its earlier position and baseline.
    if (!file) return false;
    m_recordPosition = core::imagePosition(m_image.baseOffset(), tableOffset, index, stride);
    file->read(m_recordPosition, record);
    m_hasRecord = true;
    // Drops the old baseline too, so that edits are counted from this record on.
    rememberLoad();
    return true;
}

bool Page::restoreFromReference(const std::vector<core::tables::Region>& runs,
                                const std::string& operation) {
    auto file = openImage(core::OpenMode::ReadWrite);
    if (!file) return false;
    const std::uint64_t base = m_image.baseOffset();
    std::vector<ImageWrite> writes;
    // All runs are read before the first write, so one unreadable run leaves the image untouched.
    // With base 1000, offset 20 and backupOffset 520, the bytes come from 1520 and go to 1020.
    for (const core::tables::Region& run : runs) {
        std::vector<std::uint8_t> bytes(run.length);
        if (!file->read(base + run.backupOffset, bytes)) {
            ui().message(this, QString::fromUtf8(kReferenceUnreadableMessage));
            return false;
        }
        writes.push_back({base + run.offset, std::move(bytes)});
    }
    if (!writeImageOrTell(this, m_image, *file, writes, operation)) return false;
    file->close();
    return true;
}

bool Page::ask(const char* question) {
    return ui().message(this, QString::fromUtf8(question), MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void Page::exchange(DataExchange&) {}

void Page::showEvent(QShowEvent* event) {
    // A page without a record has no load to fill its controls, so the first showing does it.
    // Later showings leave alone what the user has entered.
    if (!m_shownOnce && !hasRecord()) showValues();
    m_shownOnce = true;
    Dialog::showEvent(event);
}

void Page::showValues() {
    // False carries values from the members to the controls; beginConfirm() passes true for the
    // other direction, where a check can fail.
    DataExchange dx(*this, false);
    exchange(dx);
}

std::optional<core::ImageFile> Page::beginConfirm() {
    // The image check precedes the open because the record's position was worked out from the base
    // offset of the image it was loaded from. On an empty result the caller must not write.
    if (!hasRecord() || !recordStillCurrent()) return std::nullopt;
    auto file = openImage(core::OpenMode::ReadWrite);  // the journal keeps what is replaced
    if (!file) return std::nullopt;
    DataExchange dx(*this, true);
    exchange(dx);
    // A box that fails its check leaves the record in the image exactly as it was.
    if (dx.failed()) return std::nullopt;
    return file;
}

bool Page::recordStillCurrent() {
    if (m_loadedPath == m_image.imagePath() && m_loadedBase == m_image.baseOffset()) return true;
    reloadRecord();
    rememberLoad();
    ui().message(this, QString::fromUtf8(kImageChangedMessage));
    // False even after the reload: the confirm under way ends here, and the user has to confirm
    // again.
    return false;
}

}  // namespace orvane::gui

namespace orvane::gui {

bool Page::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // A filter runs before the control handles the event, so the snapshot holds the values
            // from before the touch. With "10" in a box, typing 5 leaves "10" as the baseline
            // against "105"; deleting the 5 makes them equal again, and nothing is pending.
            if (hasRecord() && !m_baseline) m_baseline = controlState();
            break;
        default:
            break;
    }
    return Dialog::eventFilter(watched, event);
}

bool Page::hasPendingEdits() const {
    // Without a baseline the user has touched nothing since the load, so nothing is pending.
    return hasRecord() && m_baseline && controlState() != *m_baseline;
}

QStringList Page::controlState() const {
    QStringList state;
    for (const ControlSpec& c : m_template->controls) {
        // Controls in m_choosers are left out, so a changed selection there does not count as an
        // edit.
        if (c.id == kNoId || m_choosers.contains(c.id)) continue;
        const QWidget* w = control(c.id);
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            state << edit->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            state << (button->isCheckable() && button->isChecked() ? QStringLiteral("1")
                                                                   : QStringLiteral("0"));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            state << QString::number(combo->currentIndex());
        } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            QStringList rows;
            for (const QListWidgetItem* item : list->selectedItems())
                rows << QString::number(list->row(item));
            // selectedItems() promises no order, so the rows are sorted to make equal selections
            // compare equal. The sort is by text, which is enough for that: rows 2 and 10 give
            // "10,2" each time.
            rows.sort();
            state << rows.join(QLatin1Char(','));
        }
    }
    return state;
}

}  // namespace orvane::gui
