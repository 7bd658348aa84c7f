#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/image/ImageContext.h"
#include "core/tables/Review.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvane::gui {

inline const char* const kReviewEntry = "打开改动集…";
inline const char* const kReviewFilter =
    "改动集、补丁或镜像 (*.json *.tsv *.csv *.txt *.dat *.iso);;所有文件 (*)";
inline const char* const kApplyChosen = "应用所选";
inline const char* const kAddToOrder = "添加改动集…";
inline const char* const kKeepTarget = "本镜像";
inline const char* const kReviewChangedMessage =
    "打开改动集之后，镜像中以下字段已被修改，没有写入任何内容：\n%1";
inline const char* const kReviewProblemsMessage = "%1 不能使用，没有写入任何内容：\n%2";
inline const char* const kReviewSameFileMessage = "%1 就是正在修改的镜像。";
inline const char* const kReviewUnreadableMessage = "%1 无法读取：%2";

// The columns of the review window.
enum ReviewColumn {
    kReviewTable,
    kReviewRecord,
    kReviewField,
    kReviewTarget,
    kReviewBefore,
    kReviewAfter,
    kReviewState,
    kReviewColumns
};

// "打开改动集…": a changeset, a patch or a second image, every change it makes as a row (table,
// record, field, the image's value, the mod's before and after, and how the image stands to it),
// filtered as the find bar filters and sorted by any column. Each change that would change the
// image has a tick (conflicts and the image's own edits start without); "应用所选" makes the
// ticked ones as one journaled edit, after the command line's checks, and the page on screen
// shows the result. A double-click shows the record on its page.
//
// "添加改动集…" adds more mods after it, in a load order: then a row is a field that any of them
// changes, with a column of each mod's value, and a pick ("采用") of the value taken, the last
// mod's that changes it by default, as a load order has it; fields the mods change to different
// values are conflicts between them and start unticked.
class CReview : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void()>;
    using GoTo = std::function<void(const core::tables::ReviewRow& row)>;
    CReview(QWidget* owner, core::ImageContext& image, Changed changed, GoTo goTo);

    // Asks for the file and shows what it changes; false (the reason shown) when it cannot be
    // used.
    bool open();
    // Reads the mod at `path`: a file of an image's size is a second image, a table sheet a
    // changeset, anything else a patch.
    bool openPath(const QString& path);
    // Adds the mod at `path` after those open (the last wins by default); the first when none is.
    bool addPath(const QString& path);
    // Sets the mod's rows against the image in use again.
    void reload();
    void applyChosen();

    QTreeWidget* table() const { return m_table; }
    QLineEdit* filter() const { return m_filter; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* addButton() const { return m_add; }
    QLabel* heading() const { return m_heading; }
    // The first mod's rows, as set against the image at the last reload.
    const std::vector<core::tables::ReviewRow>& rows() const;
    // The pick of row `item` where several mods are open.
    QComboBox* pickOf(QTreeWidgetItem* item) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A mod of the load order, as a changeset's rows, and its rows against the image.
    struct Mod {
        QString name;  // its file's name
        core::tables::Sheet sheet;
        bool beforeIsReference = false;  // a patch: before is the image's reference copy
        std::vector<core::tables::ReviewRow> rows;
    };
    // A row shown: a field, and each mod's change of it (none where a mod leaves it).
    struct Shown {
        const core::tables::ReviewRow* first = nullptr;  // the first mod's that changes it
        std::vector<const core::tables::ReviewRow*> byMod;
        bool between = false;  // mods change it to different values
    };

    std::optional<Mod> readMod(const QString& path);
    void showRows();
    void narrow();
    QTreeWidgetItem* rowItem(std::size_t row) const;

    core::ImageContext& m_image;
    Changed m_changed;
    GoTo m_goTo;
    QLabel* m_heading;
    QLineEdit* m_filter;
    QTreeWidget* m_table;
    QPushButton* m_apply;
    QPushButton* m_add;
    std::vector<Mod> m_mods;
    std::vector<Shown> m_shown;
};

}  // namespace orvane::gui
