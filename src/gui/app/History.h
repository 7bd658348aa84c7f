#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/image/ImageContext.h"
#include "core/journal/Journal.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvane::gui {

inline const char* const kHistoryEntry = "修改记录…";

// "修改记录…": the journal of the image in use, newest edit first (operation, time, size, state),
// each edit with what it changed by field under it (expand a row to see them), and the
// checkpoints where they were set; buttons that undo every edit down to the chosen one, or redo
// every undone edit up to it, set a checkpoint under a name, and go back or forth to the chosen
// checkpoint. All go through the journal's own checks: a region that no longer holds what the
// edit wrote is named and nothing is changed. `changed` runs after the image was changed (the
// page reloads).
class CHistory : public QWidget {
    Q_OBJECT
public:
    CHistory(QWidget* owner, core::ImageContext& image, std::function<void()> changed);

    // Reads the journal again and shows it.
    void reload();
    QTreeWidget* table() const { return m_table; }
    QPushButton* undoButton() const { return m_undo; }
    QPushButton* redoButton() const { return m_redo; }
    QLineEdit* checkpointName() const { return m_name; }
    QPushButton* setCheckpointButton() const { return m_set; }
    QPushButton* goToCheckpointButton() const { return m_goTo; }
    // Marks the image's state as the checkpoint named in the name box.
    void setCheckpoint();
    // Takes the image back or forth to the checkpoint on row `row` (asking first).
    void goToCheckpoint(int row);
    // What the buttons do for the edit on row `row` (asking first).
    void undoTo(int row);
    void redoTo(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chosenChanged();
    int chosenRow() const;
    void takeTo(int row, bool redoing);

    core::ImageContext& m_image;
    std::function<void()> m_changed;
    QLabel* m_heading;
    QTreeWidget* m_table;
    QPushButton* m_undo;
    QPushButton* m_redo;
    QLineEdit* m_name;
    QPushButton* m_set;
    QPushButton* m_goTo;
    core::journal::History m_history;
    // The rows, newest first: an edit with its state, or a checkpoint (no state).
    struct Row {
        const core::journal::Entry* entry = nullptr;
        std::optional<core::journal::EditState> state;
    };
    std::vector<Row> m_rows;
};

}  // namespace orvane::gui
