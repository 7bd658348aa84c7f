#pragma once

#include <QString>

#include "core/image/ImageContext.h"
#include "gui/app/Operations.h"
#include "gui/dialog/Dialog.h"
#include "gui/usage/WhereUsed.h"

namespace orvane::core::tables {
struct ReviewRow;
}
namespace orvane::gui {
class CHistory;
class CReview;
class CCheckWindow;
class CCheckNotice;
}  // namespace orvane::gui

namespace orvane::gui {

class CCharacter;
class CClass;
class CEnemy;
class CItem;
class TabControl;

// Control ids of the main window.
namespace mainid {
inline constexpr int kPathEdit = 1165;
inline constexpr int kOpenImage = 1166;
inline constexpr int kExit = 1167;
inline constexpr int kTabs = 1164;
inline constexpr int kSave = 1021;
inline constexpr int kLoad = 1022;
inline constexpr int kProgress = 1347;
}  // namespace mainid

inline const char* const kSizeWarning =
    "警告！您目前所使用的镜像大小不符合本修改器要求，请检查是否选择正确。";
inline const char* const kQuitWithPendingEditsQuestion = "放弃尚未确定的修改并退出？";
inline const char* const kImageFilter = "PS2镜像文件 (*.iso)";
inline const char* const kAboutEntry = "关于 Orvane(&A)...";
inline const char* const kUndoEntry = "撤销上一次修改";
inline const char* const kRedoEntry = "重做上一次撤销";

const DialogTemplate& mainWindowTemplate();

// The main window: the path of the image in use, the image chooser, the four pages in a tab
// control, the About box, and Location.ini, which remembers the image between runs.
class COrvaneDlg : public Dialog {
    Q_OBJECT
public:
    // Builds the window and its pages, reads Location.ini and checks the image it names (a
    // warning about its size comes before the window is shown).
    explicit COrvaneDlg(core::ImageContext& image, QWidget* parent = nullptr);

    // Uses `path` as the image, as if the user had chosen it with "打开镜像".
    void useImage(const QString& path);

    // Pages in creation order: ally, item, class, enemy. The ally page is made with the window,
    // the others when first shown or asked for here, so that the start builds the controls of
    // the page it shows only.
    CCharacter* characterPage() const { return m_character; }
    CItem* itemPage() const;
    CClass* classPage() const;
    CEnemy* enemyPage() const;
    TabControl* tabs() const;

    void openImage();
    void exitAndRemember();
    void showAbout();
    // "撤销上一次修改": asks, naming the operation, then undoes the newest journaled edit of the
    // image in use; the page on screen reloads its record.
    void undoLast();
    // "重做上一次撤销" (Ctrl+Y, Ctrl+Shift+Z): the same for the oldest undone edit that can be
    // made again.
    void redoLast();
    // "修改记录…": the journal's window.
    void showHistory();
    CHistory* historyWindow() const { return m_history; }
    // "打开改动集…": a changeset, a patch or a second image, reviewed field by field.
    void showReview();
    CReview* reviewWindow() const { return m_review; }
    // Shows the record a review row names on its page (the ally, class, item or enemy unit).
    void showReviewed(const core::tables::ReviewRow& row);
    // "SAVE" and "LOAD": the patch export and import, behind buttons the editor keeps hidden.
    void transferPatch(bool import);
    // Shows an ally, an enemy unit, a class or an item on its page, as the where-used and the
    // data check windows ask.
    void showRecord(const RecordPlace& place);
    // "数据检查…": every table of the image checked, in the window of findings.
    void showCheck();
    CCheckWindow* checkWindow() const { return m_checkWindow; }
    // The notice after a confirm that introduced findings; null until the first.
    CCheckNotice* checkNotice() const { return m_checkNotice; }
    ~COrvaneDlg() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Every way of ending the editor (退出, Escape, Enter, the close box) passes here: with
    // values typed on a page and not yet confirmed, the user is asked first.
    void done(int result) override;

private:
    void initDialog();
    template <class P>
    P* madePage(P*& page, int creationIndex) const;
    void placePage(Dialog* page, int creationIndex) const;
    Dialog* pageOfTab(int tabIndex) const;  // made when not yet; null outside the four tabs
    void showPage(int tabIndex);
    void checkImageSize();
    void undoOrRedo(bool redoing);
    // The page on screen reads its record again: the image changed under it.
    void refreshShownPage();

    core::ImageContext& m_image;
    CCharacter* m_character = nullptr;
    mutable CItem* m_item = nullptr;  // these three null until first needed
    mutable CClass* m_class = nullptr;
    mutable CEnemy* m_enemy = nullptr;
    QString m_startupPath;
    CHistory* m_history = nullptr;
    CReview* m_review = nullptr;
    CCheckWindow* m_checkWindow = nullptr;
    CCheckNotice* m_checkNotice = nullptr;
};

}  // namespace orvane::gui
