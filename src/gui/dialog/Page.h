#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "core/image/ImageContext.h"
#include "core/image/ImageFile.h"
#include "core/tables/Table.h"
#include "gui/dialog/DataExchange.h"
#include "gui/dialog/Dialog.h"
#include "gui/dialog/FindBar.h"
#include "gui/dialog/ImageAccess.h"

namespace orvane::gui {

inline const char* const kImageChangedMessage =
    "镜像文件已更换，当前记录已从新镜像重新读取。请重新修改后再确定。";

// A tab page of the main window: a child dialog that works on the disc image by itself, one
// open–transfer–close cycle per operation.
class Page : public Dialog {
    Q_OBJECT
public:
    Page(const DialogTemplate& tmpl, core::ImageContext& image, QWidget* parent = nullptr);

protected:
    // Opens the image for one operation; shows the image-missing message when it cannot.
    std::optional<core::ImageFile> openImage(core::OpenMode mode);

    // Writes as one journaled operation (`operation` names it in the undo history) and tells
    // the user when the journal or the write failed.
    bool writeImage(core::ImageFile& file, std::uint64_t position,
                    std::span<const std::uint8_t> bytes, const std::string& operation);

    // Reads the record `index` of a table (`tableOffset` from the image base, `stride` bytes a
    // record) into `record` in one operation, and makes it the page's record: its position is
    // kept for confirm and restore. Shows the image-missing message and returns false when the
    // image cannot be opened; the page's record then stays as it was.
    bool loadRecord(std::uint64_t tableOffset, int index, int stride,
                    std::span<std::uint8_t> record);
    bool hasRecord() const { return m_hasRecord; }
    // For a page that reads its record itself: the record at `position` is now the one shown.
    void clearLoaded() { m_hasRecord = false; }
    void setLoaded(std::uint64_t position) {
        m_recordPosition = position;
        m_hasRecord = true;
        rememberLoad();
    }
    std::uint64_t recordPosition() const { return m_recordPosition; }

    // The page's context menu at `at` (global): the page's own entries, then the window's
    // (About, undo).
    void showContextMenu(const QPoint& at, const QList<QAction*>& own);
    // A page without entries of its own still has the window's, anywhere on it.
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Copies the reference copy of every run over the live bytes (positions from the image base),
    // in one operation: a record's "还原" (its table's runs of it, as `orvane-cli restore` copies
    // them), a table's "全部还原", a chapter's restore. Shows the image-missing, read-failed or
    // write-failed message and returns false when it could not.
    bool restoreFromReference(const std::vector<core::tables::Region>& runs,
                              const std::string& operation);

    // A Yes/No question; true for Yes.
    bool ask(const char* question);

    // Call after a load: the record shown now belongs to the image in use.
    void rememberLoad();

    // Call after a confirm has written the boxes' values: nothing is pending any more.
    void markWritten() { m_baseline.reset(); }
    // The controls that choose what the page shows (a list of records, a chapter): choosing
    // there is no edit of the values.
    void setChoosers(std::initializer_list<int> ids) { m_choosers = ids; }
    // A find bar over the list or combo box `id`, numbering its rows as the command line numbers
    // the records. Ctrl+F anywhere on the page opens the bar of the list that has the focus, else
    // the first one added.
    FindBar* addFindBar(int id, std::function<QString(int row)> numbering);

    // Call before confirm and restore. When another image was chosen since the last load, the
    // remembered position may not even fall on the same record: the page reloads its record from
    // the image in use, tells the user, and the caller writes nothing.
    bool recordStillCurrent();

public:
    // Whether the boxes hold values the user changed since the record was loaded or written:
    // what leaving the editor now would lose.
    bool hasPendingEdits() const;

    // Reloads the record the page shows (the same index) from the image in use: after an undo,
    // say. Nothing when no record is loaded.
    void refresh() {
        if (m_hasRecord) reloadRecord();
    }

protected:
    // Reloads the record the page shows (the same index) from the image in use.
    virtual void reloadRecord() {}

    // Moves the page's values between its members and its boxes (see DataExchange).
    virtual void exchange(DataExchange& dx);
    void showValues();

    // The start of every confirm: a record is loaded and still belongs to the image in use, the
    // image opens for writing, and every box passes its check. Returns the open image, or
    // nothing (with the message shown) when the confirm must write nothing.
    std::optional<core::ImageFile> beginConfirm();

    // The first time the page appears it shows its values (0 in every number box before a
    // record is loaded), as a dialog does when it is created.
    void showEvent(QShowEvent* event) override;
    // Before the user's first key or click on a box since the load, what the boxes hold.
    bool eventFilter(QObject* watched, QEvent* event) override;

    core::ImageContext& m_image;

private:
    QStringList controlState() const;

    const DialogTemplate* m_template;
    std::optional<QStringList> m_baseline;  // the boxes as loaded, once the user touched one
    QList<int> m_choosers;
    QList<FindBar*> m_findBars;
    bool m_shownOnce = false;
    bool m_hasRecord = false;
    std::uint64_t m_recordPosition = 0;
    std::string m_loadedPath;
    std::uint64_t m_loadedBase = 0;
};

}  // namespace orvane::gui
