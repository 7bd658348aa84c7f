#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/image/ImageContext.h"
#include "core/tables/Review.h"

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
    // Sets the mod's rows against the image in use again.
    void reload();
    void applyChosen();

    QTreeWidget* table() const { return m_table; }
    QLineEdit* filter() const { return m_filter; }
    QPushButton* applyButton() const { return m_apply; }
    QLabel* heading() const { return m_heading; }
    const std::vector<core::tables::ReviewRow>& rows() const { return m_rows; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void narrow();
    QTreeWidgetItem* rowItem(std::size_t row) const;

    core::ImageContext& m_image;
    Changed m_changed;
    GoTo m_goTo;
    QLabel* m_heading;
    QLineEdit* m_filter;
    QTreeWidget* m_table;
    QPushButton* m_apply;
    QString m_name;                            // the mod's file name, for the journal
    std::optional<core::tables::Sheet> m_mod;  // as a changeset's rows
    bool m_beforeIsReference = false;          // a patch: before is the image's reference copy
    std::vector<core::tables::ReviewRow> m_rows;
};

}  // namespace orvane::gui
