/*
 * Runs the editor's main window: it holds the four tab pages, the image path, and the undo,
 * history, check and review actions. The ally page is made at once, the others when their tab, a
 * jump to a record or the tab control's page maker first needs them. A new image path passes
 * through checkImageSize, which also puts back an interrupted edit. Tool windows are made on first
 * use and call back into showRecord or refreshShownPage. Closing goes through done, where unsaved
 * edits can stop it.
 */
#include "gui/app/OrvaneDlg.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <initializer_list>

#include "core/journal/Undo.h"
#include "core/patch/Patch.h"
#include "core/text/LocationIni.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/AppIcon.h"
#include "gui/app/History.h"
#include "gui/app/Operations.h"
#include "gui/app/Review.h"
#include "gui/art/PortraitArt.h"
#include "gui/character/Character.h"
#include "gui/class/Class.h"
#include "gui/dialog/DialogUnits.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/TabControl.h"
#include "gui/dialog/ToolWindow.h"
#include "gui/dialog/UiServices.h"
#include "gui/dialog/WindowMessages.h"
#include "gui/enemy/Enemy.h"
#include "gui/item/Item.h"
#include "gui/usage/CheckWindow.h"

namespace orvane::gui {

// Built once and returned by reference, so it stays valid for the program's life. The tab control
// ends at 7 + 640 = 647, as does the exit button at 597 + 50; keep the two edges together when
// changing a width.
const DialogTemplate& mainWindowTemplate() {
    static const DialogTemplate t{
        102,
        kMainWindowCaption,
        662,
        366,
        {
            {mainid::kPathEdit, ControlKind::Edit, nullptr, 7, 9, 532, 12,
             kReadOnly | kAutoHScroll},
            {mainid::kOpenImage, ControlKind::PushButton, "打开镜像", 544, 7, 50, 14},
            {mainid::kExit, ControlKind::PushButton, "退出", 597, 7, 50, 14},
            {mainid::kTabs, ControlKind::TabControl, nullptr, 7, 24, 640, 335, kTabsBottom},
            // Patch export and import: carried, but never shown in the editor.
            {mainid::kSave, ControlKind::PushButton, "SAVE", 495, 7, 20, 14, kHidden},
            {mainid::kLoad, ControlKind::PushButton, "LOAD", 519, 7, 20, 14, kHidden},
            {mainid::kProgress, ControlKind::ProgressBar, nullptr, 444, 10, 47, 10, kHidden},
        }};
    return t;
}

// The base class has made the controls from the template by the time initDialog runs, which looks
// them up by id.
COrvaneDlg::COrvaneDlg(core::ImageContext& image, QWidget* parent)
    : Dialog(mainWindowTemplate(), parent), m_image(image) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(appIcon());
    initDialog();
}

TabControl* COrvaneDlg::tabs() const { return controlAs<TabControl>(mainid::kTabs); }

void COrvaneDlg::initDialog() {
    // The user's own portrait sheets, where there are any; a sheet of the wrong size is named.
    for (const QString& note : art::loadArt(m_image.programDir())) ui().message(this, note);

    // The About entry: the window manager owns the system menu here, so it goes where Linux
    // users look for it, the window's context menu and F1.
    auto* about = new QAction(QString::fromUtf8(kAboutEntry), this);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    about->setShortcutContext(Qt::WindowShortcut);
    connect(about, &QAction::triggered, this, &COrvaneDlg::showAbout);
    auto* undo = new QAction(QString::fromUtf8(kUndoEntry), this);
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WindowShortcut);
    connect(undo, &QAction::triggered, this, &COrvaneDlg::undoLast);
    auto* redo = new QAction(QString::fromUtf8(kRedoEntry), this);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setShortcutContext(Qt::WindowShortcut);
    connect(redo, &QAction::triggered, this, &COrvaneDlg::redoLast);
    auto* history = new QAction(QString::fromUtf8(kHistoryEntry), this);
    connect(history, &QAction::triggered, this, &COrvaneDlg::showHistory);
    // An action must be added to the window both for its shortcut to work and for it to appear in
    // the context menu, which lists actions in the order they are added.
    addAction(about);
    addAction(undo);
    addAction(redo);
    auto* review = new QAction(QString::fromUtf8(kReviewEntry), this);
    connect(review, &QAction::triggered, this, &COrvaneDlg::showReview);
    addAction(history);
    auto* check = new QAction(QString::fromUtf8(kCheckEntry), this);
    connect(check, &QAction::triggered, this, &COrvaneDlg::showCheck);
    addAction(check);
    addAction(review);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // A confirm that introduces findings says so, without a question: it has written already.
    setWriteObserver(
        [self = QPointer<COrvaneDlg>(this)](QWidget*, const core::check::Impact& impact) {
            if (!self) return;
            if (!self->m_checkNotice)
                self->m_checkNotice = new CCheckNotice(self, [self] {
                    if (self) self->showCheck();
                });
            self->m_checkNotice->tell(impact);
        });

    // Tab order and creation order differ: the tabs run ally, class, item, enemy, while the
    // creation indexes are ally 0, item 1, class 2, enemy 3. Do not use one number for the other.
    TabControl* tabControl = tabs();
    tabControl->insertItem(0, QString::fromUtf8("我军人物修改"));
    tabControl->insertItem(1, QString::fromUtf8("职业能力修改"));
    tabControl->insertItem(2, QString::fromUtf8("武器道具修改"));
    tabControl->insertItem(3, QString::fromUtf8("个体敌人修改"));

    // Creation order is what other dialogs rely on to address the pages: the pages made later
    // keep their places in it, and every page is made before they are listed.
    m_character = new CCharacter(m_image, tabControl);
    placePage(m_character, 0);
    // Makes the pages that no one has visited yet; madePage returns an existing page untouched, so
    // calling this again does no harm.
    tabControl->setPageMaker([this] {
        itemPage();
        classPage();
        enemyPage();
    });
    // placePage hides a page, so the first one has to be shown explicitly. The selection handler
    // is connected only after the first tab is set.
    m_character->show();
    setCurSel(mainid::kTabs, 0);

    onSelChange(mainid::kTabs, [this] { showPage(curSel(mainid::kTabs)); });
    onClicked(mainid::kOpenImage, [this] { openImage(); });
    onClicked(mainid::kExit, [this] { exitAndRemember(); });
    onClicked(mainid::kSave, [this] { transferPatch(false); });
    onClicked(mainid::kLoad, [this] { transferPatch(true); });

    // This has to remain the last part of the setup: without a remembered path the function
    // returns here, and a step added below would be skipped.
    const auto remembered = core::readLocationIni(m_image.programDir());
    if (!remembered) return;  // first start: no image, base offset 0, no message
    // Kept apart from the image's current path, because openImage falls back to it on a cancel.
    m_startupPath = QString::fromStdString(*remembered);
    m_image.setImagePath(remembered.value());
    setText(mainid::kPathEdit, m_startupPath);
    checkImageSize();
}

// Takes the observer out again, so that later writes no longer call into a window that is gone.
COrvaneDlg::~COrvaneDlg() { setWriteObserver({}); }

// Returns the page in the given member, making it on the first call. It is const so that const
// lookups can create pages, which needs the page pointers to be mutable. The tab control becomes
// the parent and thus deletes the page.
template <class P>
P* COrvaneDlg::madePage(P*& page, int creationIndex) const {
    if (page) return page;
    page = new P(m_image, tabs());
    placePage(page, creationIndex);
    // Where-used windows show an ally or an enemy on its page.
    if constexpr (requires { page->whereUsed(); }) {
        // Compiled only for page types that have whereUsed(). The cast is needed because this
        // function is const while showRecord changes the window.
        page->whereUsed()->setGoTo([self = const_cast<COrvaneDlg*>(this)](
                                       const RecordPlace& place) { self->showRecord(place); });
    }
    return page;
}

void COrvaneDlg::placePage(Dialog* page, int creationIndex) const {
    page->setProperty(TabControl::kCreationIndexProperty, creationIndex);
    // Without an explicit hide, a child made before its parent is first shown would appear
    // together with it.
    page->hide();
    // Every page as large as the largest, the enemy page.
    const DialogTemplate& largest = enemyTemplate();
    page->setGeometry(0, 0, dialogUnitsToPixels(largest.width),
                      dialogUnitsToPixels(largest.height));
}

CItem* COrvaneDlg::itemPage() const { return madePage(m_item, 1); }

CClass* COrvaneDlg::classPage() const { return madePage(m_class, 2); }

CEnemy* COrvaneDlg::enemyPage() const { return madePage(m_enemy, 3); }

// Maps the tab order to pages and makes a missing page on the way, so merely asking has a side
// effect. An index outside 0 to 3, such as -1 for no selection, gives null.
Dialog* COrvaneDlg::pageOfTab(int tabIndex) const {
    switch (tabIndex) {
        case 0:
            return m_character;
        case 1:
            return classPage();
        case 2:
            return itemPage();
        case 3:
            return enemyPage();
        default:
            return nullptr;
    }
}

// place.ally holds the list row for allies, classes and items alike; an enemy is found by unitKey
// instead. The page is made and shown before its list is touched.
void COrvaneDlg::showRecord(const RecordPlace& place) {
    using Kind = RecordPlace::PageKind;
    const int tab = place.page == Kind::Ally    ? 0
                    : place.page == Kind::Class ? 1
                    : place.page == Kind::Item  ? 2
                                                : 3;
    setCurSel(mainid::kTabs, tab);
    showPage(tab);
    // The request can come from a tool window lying in front, so the main window is brought
    // forward.
    window()->raise();
    window()->activateWindow();
    // As a click on the page's list: the record loads.
    if (place.page == Kind::Ally)
        m_character->controlAs<QListWidget>(charid::kAllyList)->setCurrentRow(place.ally);
    else if (place.page == Kind::Class)
        classPage()->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(place.ally);
    else if (place.page == Kind::Item)
        itemPage()->controlAs<QListWidget>(itemid::kItemList)->setCurrentRow(place.ally);
    else
        enemyPage()->chooseByKey(place.unitKey);
}

void COrvaneDlg::showCheck() {
    auto file = openImageOrTell(this, m_image, core::OpenMode::Read);
    if (!file) return;
    const auto findings = checkImage(*file, m_image.baseOffset(), m_image.programDir());
    // Closed before the window opens, so the image is not held while the user reads the findings.
    file->close();
    if (!m_checkWindow)
        m_checkWindow = new CCheckWindow(this, [this](const RecordPlace& p) { showRecord(p); });
    m_checkWindow->showFindings(findings.value_or(std::vector<core::check::Finding>{}));
    showToolWindow(m_checkWindow, this);
}

void COrvaneDlg::showPage(int tabIndex) {
    // This must come before the loop: it may create the page and set its member, which the list
    // below then reads. Pages not made yet are null and skipped, and an invalid index leaves the
    // current page in place.
    Dialog* shown = pageOfTab(tabIndex);
    if (!shown) return;
    for (Dialog* page : std::initializer_list<Dialog*>{m_character, m_class, m_item, m_enemy}) {
        if (page) page->setVisible(page == shown);
    }
}

// An image of the wrong size gets the warning and no recovery, so nothing is written back into a
// file that may not be the right one. The path stays set either way.
void COrvaneDlg::checkImageSize() {
    if (m_image.checkSize() == core::SizeVerdict::WrongSize) {
        ui().message(this, QString::fromUtf8(kSizeWarning));
        return;
    }
    // An edit of this image that a kill or a crash left half done is put back now, and said
    // once, before any page reads it.
    recoverOrTell(this, m_image);
}

// The path is set first because the size check and the recovery both take the image from m_image.
void COrvaneDlg::useImage(const QString& path) {
    m_image.setImagePath(path.toStdString());
    setText(mainid::kPathEdit, path);
    checkImageSize();
}

void COrvaneDlg::openImage() {
    const auto chosen = ui().openFile(this, QString::fromUtf8(kImageFilter));
    // Cancelling goes back to the image of the start, not to the one chosen last.
    useImage(chosen.value_or(m_startupPath));
}

// The path is written before reject, which leads to the question about unsaved edits in done. If
// the user then decides to stay, the window remains open with the path already stored.
void COrvaneDlg::exitAndRemember() {
    // A path that cannot be written is not worth a message at exit: the editor simply
    // starts without it next time.
    core::writeLocationIni(m_image.programDir(), m_image.imagePath());
    reject();
}

void COrvaneDlg::transferPatch(bool import) {
    auto* bar = controlAs<QProgressBar>(mainid::kProgress);
    core::patch::PatchOptions options;
    options.progress = [bar](int percent) { bar->setValue(percent); };
    const std::string image = m_image.imagePath(), dir = m_image.programDir();
    // An interrupted edit is put back first, so that a patch is neither made from nor applied to a
    // half-changed image.
    recoverOrTell(this, m_image);
    const core::patch::PatchResult result = import ? core::patch::importPatch(image, dir, options)
                                                   : core::patch::exportPatch(image, dir, options);
    for (const std::string& text : result.messages)
        ui().message(this, QString::fromStdString(text));
}

void COrvaneDlg::undoLast() { undoOrRedo(false); }

void COrvaneDlg::redoLast() { undoOrRedo(true); }

// Takes a single step. Recovery runs before the journal is asked for the next operation, so the
// name in the question is read after an interrupted edit has been dealt with.
void COrvaneDlg::undoOrRedo(bool redoing) {
    const std::string path = m_image.imagePath(), home = m_image.programDir();
    recoverOrTell(this, m_image);
    const std::string operation =
        redoing ? core::journal::nextRedo(path, home) : core::journal::nextUndo(path, home);
    if (operation.empty()) {
        ui().message(this, QString::fromUtf8(redoing ? kNothingToRedo : kNothingToUndo));
        return;
    }
    const QString question =
        QString::fromUtf8(redoing ? kRedoQuestion : kUndoQuestion).arg(operationLabel(operation));
    if (ui().message(this, question, MessageButtons::YesNo) != MessageAnswer::Yes) return;
    const core::journal::UndoResult result =
        redoing ? core::journal::redo(path, home, 1) : core::journal::undo(path, home, 1);
    if (!result.ok) {
        ui().message(this, QString::fromUtf8(redoing ? kRedoFailed : kUndoFailed)
                               .arg(undoFailureLabel(result.error)));
        return;
    }
    refreshShownPage();
    // A hidden history window needs no update, since showHistory reloads it before showing it.
    if (m_history && m_history->isVisible()) m_history->reload();
}

void COrvaneDlg::refreshShownPage() {
    // The members are read directly instead of through pageOfTab, which would create a page just
    // to refresh it. The cast of a null pointer gives null, so a missing page or an invalid tab is
    // passed over.
    Dialog* byTab[] = {m_character, m_class, m_item, m_enemy};
    const int tab = curSel(mainid::kTabs);
    if (auto* page = qobject_cast<Page*>(tab >= 0 && tab < 4 ? byTab[tab] : nullptr))
        page->refresh();
}

// The window is made once and reused; its callback refreshes the page shown at the time of the
// change, not the one shown when it was opened.
void COrvaneDlg::showHistory() {
    if (!m_history) m_history = new CHistory(this, m_image, [this] { refreshShownPage(); });
    m_history->reload();
    showToolWindow(m_history, this);
}

void COrvaneDlg::showReview() {
    if (!m_review)
        m_review = new CReview(
            this, m_image, [this] { refreshShownPage(); },
            [this](const core::tables::ReviewRow& row) { showReviewed(row); });
    m_review->open();
}

// Turns the text key of a table row into the place showRecord expects. Item keys count from 1 and
// list rows from 0, so item \"12\" is row 11, while class \"12\" is row 12. Enemies pass -1 as the
// row, which is not read for them.
void COrvaneDlg::showReviewed(const core::tables::ReviewRow& row) {
    using Kind = RecordPlace::PageKind;
    const QString key = QString::fromStdString(row.key);
    const std::string& table = row.table->name;
    // Classes and allies by their number, items from 1.
    if (table == "enemies") return showRecord({Kind::Enemy, -1, key});
    if (table == "allies") return showRecord({Kind::Ally, key.toInt(), {}});
    if (table == "classes") return showRecord({Kind::Class, key.toInt(), {}});
    if (table == "items") return showRecord({Kind::Item, key.toInt() - 1, {}});
    // The growth and personal weapon tables: the page that shows them, as it is.
    const int tab = table == "growth" ? 0 : 2;
    setCurSel(mainid::kTabs, tab);
    showPage(tab);
}

void COrvaneDlg::showAbout() {
    CAboutDlg about(this);
    about.exec();
}

// accept and reject both end here, so the question covers every button and key that closes the
// dialog through them. Returning without calling the base leaves the window open. A page never
// made is null and has no edits to lose.
void COrvaneDlg::done(int result) {
    const Page* pages[] = {m_character, m_class, m_item, m_enemy};
    const bool pending = std::any_of(std::begin(pages), std::end(pages),
                                     [](const Page* p) { return p && p->hasPendingEdits(); });
    if (pending && ui().message(this, QString::fromUtf8(kQuitWithPendingEditsQuestion),
                                MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    Dialog::done(result);
}

void COrvaneDlg::keyPressEvent(QKeyEvent* event) {
    // As in the original dialog, Enter on anything but a button ends the window without
    // remembering the image, and Escape does so as well.
    if (clickFocusedButton(event)) return;
    // Key_Return is the main key and Key_Enter the one on the keypad. accept still passes through
    // done, so unsaved edits are asked about here too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    Dialog::keyPressEvent(event);
}

}  // namespace orvane::gui
