/*
 * Shows the personal weapon table of the image, lets the user change it in memory and writes it
 * back. Selecting a number calls showEntry, changeEntry alters m_table, and the image is touched
 * only through write. After a successful write the table is loaded again, so the dialog shows what
 * the image now holds. The row in the three lists is also the index into m_table.
 */
#include "gui/item/ItemUser.h"

#include <QComboBox>
#include <QListWidget>

#include "core/journal/Edit.h"
#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {

using namespace itemuserid;
namespace pw = core::personalweapons;

// The item and owner lists are disabled because they merely display the table. Selection is made
// in the number list, and showEntry moves the other two along.
const DialogTemplate& itemUserTemplate() {
    static const DialogTemplate t{
        159,
        nullptr,
        432,
        336,
        {
            {kItemCombo, ControlKind::ComboBox, nullptr, 40, 10, 180, 200},
            {kOwnerCombo, ControlKind::ComboBox, nullptr, 226, 10, 196, 300},
            {kEntries, ControlKind::ListBox, nullptr, 10, 30, 24, 260},
            {kItems, ControlKind::ListBox, nullptr, 40, 30, 180, 260, kDisabled},
            {kOwners, ControlKind::ListBox, nullptr, 226, 30, 196, 260, kDisabled},
            {kChange, ControlKind::PushButton, "CHANGE", 40, 296, 60, 14},
            {kFix, ControlKind::PushButton, "FIX", 110, 296, 60, 14},
            {kReset, ControlKind::PushButton, "RESET", 180, 296, 60, 14},
            {kCancel, ControlKind::PushButton, "Cancel", 110, 314, 60, 14},
        },
        false,
        true};
    return t;
}

CItemUser::CItemUser(core::ImageContext& image, QWidget* parent)
    : Dialog(itemUserTemplate(), parent), m_image(image) {
    // Entry n of this combo stands for item number n, with no offset. Showing and changing entries
    // both use the combo index as the stored number.
    addStrings(kItemCombo, core::itemNames());
    // Owner k is line k of CharList.txt; without the file the owner combo stays empty.
    if (const auto owners = core::readCharList(image.programDir(), core::kCharListOwners))
        addStrings(kOwnerCombo, *owners);
    QStringList numbers;
    for (int n = 1; n <= pw::kEntries; ++n) numbers << QString::number(n);
    addStrings(kEntries, numbers);
    // Nothing can be edited until a number is selected, and showEntry then reveals these. RESET
    // needs no selection and stays visible.
    for (int id : {kItemCombo, kOwnerCombo, kChange, kFix}) showControl(id, false);

    onSelChange(kEntries, [this] { showEntry(); });
    // Choosing entry 0 here puts the owner on 0 too, and the next handler does the same the other
    // way round, so either combo can clear the pair.
    onSelChange(kItemCombo, [this] {
        if (curSel(kItemCombo) == 0) setCurSel(kOwnerCombo, 0);
    });
    onSelChange(kOwnerCombo, [this] {
        if (curSel(kOwnerCombo) == 0) setCurSel(kItemCombo, 0);
    });
    onClicked(kChange, [this] { changeEntry(); });
    onClicked(kFix, [this] { writeTable(); });
    onClicked(kReset, [this] { writeDefaults(); });
    onClicked(kCancel, [this] { reject(); });
    // The table is read once the dialog is on screen.
    setTimer(kLoadTimer, 100);
}

void CItemUser::onTimer(int timerId) {
    if (timerId != kLoadTimer) return;
    // The timer would go on firing, and a later load would discard changes not yet written.
    killTimer(kLoadTimer);
    load();
}

// On failure the user is told and m_table keeps its former content, since it is assigned only
// after both checks have passed.
void CItemUser::load() {
    recoverOrTell(this, m_image);
    auto file = core::ImageFile::open(m_image.imagePath(), core::OpenMode::Read);
    if (!file) {
        ui().message(this, QString::fromUtf8(kReadIsoError));
        return;
    }
    if (const auto problem = sizeProblem(m_image, *file)) {
        ui().message(this, *problem);
        return;
    }
    pw::Bytes bytes{};
    file->read(m_image.baseOffset() + pw::kOffset, bytes);
    m_table = pw::decode(bytes);
    rebuildLists();
}

void CItemUser::rebuildLists() {
    auto* items = controlAs<QListWidget>(kItems);
    auto* owners = controlAs<QListWidget>(kOwners);
    const auto* itemCombo = controlAs<QComboBox>(kItemCombo);
    const auto* ownerCombo = controlAs<QComboBox>(kOwnerCombo);
    // Keeps clearing and refilling from setting off selection signals while the lists are half
    // built. The blockers last until the method returns.
    const QSignalBlocker b1(items), b2(owners);
    items->clear();
    owners->clear();
    // A number the combo has no entry for (negative, too large, any owner without CharList.txt)
    // shows as an empty line.
    auto textAt = [](const QComboBox* combo, int n) {
        return n >= 0 && n < combo->count() ? combo->itemText(n) : QString();
    };
    // One line is added per entry even if its text is empty, or rows and table indexes would drift
    // apart.
    for (const pw::Entry& e : m_table) {
        items->addItem(textAt(itemCombo, e.item));
        owners->addItem(textAt(ownerCombo, e.owner));
    }
}

void CItemUser::showEntry() {
    const int s = curSel(kEntries);
    if (s < 0) return;
    // Also needed after rebuildLists, which clears both lists and with them their selection.
    setCurSel(kItems, s);
    setCurSel(kOwners, s);
    for (int id : {kItemCombo, kOwnerCombo, kChange, kFix}) showControl(id, true);
    const pw::Entry& e = m_table[static_cast<std::size_t>(s)];
    setCurSel(kItemCombo, e.item);  // none for a number without an entry
    setCurSel(kOwnerCombo, e.owner);
}

void CItemUser::changeEntry() {
    const int s = curSel(kEntries);
    if (s < 0) return;
    // A reference, so the change lands in m_table itself. It stays in memory until FIX writes the
    // table.
    pw::Entry& e = m_table[static_cast<std::size_t>(s)];
    // A combo without a selection leaves its number as it is.
    if (const int item = curSel(kItemCombo); item >= 0) e.item = item;
    if (const int owner = curSel(kOwnerCombo); owner >= 0) e.owner = owner;
    rebuildLists();
    showEntry();
}

// Returns true only when the commit succeeded. On false a message has already been shown, so
// callers just stop.
bool CItemUser::write(const pw::Bytes& bytes, const std::string& operation) {
    auto file = core::ImageFile::open(m_image.imagePath(), core::OpenMode::ReadWrite);
    if (!file) {
        ui().message(this, QString::fromUtf8(kWriteIsoError));
        return false;
    }
    if (const auto problem = sizeProblem(m_image, *file)) {
        ui().message(this, *problem);
        return false;
    }
    core::journal::Edit edit(*file, m_image.programDir(), operation);
    edit.setSyncImage(false);
    const bool staged = edit.add(m_image.baseOffset() + pw::kOffset, bytes);
    // Commits nothing if the bytes could not be staged. The default result merely fills the
    // variable, and the tests below look at staged first.
    const core::journal::CommitResult result =
        staged ? edit.commit() : core::journal::CommitResult{};
    if (staged && result.ok) return true;
    if (staged && result.journalFailed) {
        ui().message(
            this,
            QString::fromUtf8(kJournalFailedMessage).arg(QString::fromStdString(result.error)));
    } else {
        ui().message(this, QString::fromUtf8(kWriteIsoError));
    }
    return false;
}

void CItemUser::writeTable() {
    // m_table itself is not packed here. The packed order arrives with load, so the selected
    // number may show another pair afterwards.
    if (!write(pw::encode(pw::packed(m_table)), "个人专用武器修改")) return;
    load();
    showEntry();
}

void CItemUser::writeDefaults() {
    if (!write(pw::defaultBytes(), "个人专用武器还原")) return;
    load();
    showEntry();
}

}  // namespace orvane::gui
