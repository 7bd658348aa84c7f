#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/image/ImageContext.h"
#include "core/journal/Journal.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace orvane::gui {

inline const char* const kHistoryEntry = "修改记录…";

// "修改记录…": the journal of the image in use, newest edit first (operation, time, size, state),
// and buttons that undo every edit down to the chosen one, or redo every undone edit up to it.
// Both go through the journal's own checks: a region that no longer holds what the edit wrote is
// named and nothing is changed. `changed` runs after the image was changed (the page reloads).
class CHistory : public QWidget {
    Q_OBJECT
public:
    CHistory(QWidget* owner, core::ImageContext& image, std::function<void()> changed);

    // Reads the journal again and shows it.
    void reload();
    QTreeWidget* table() const { return m_table; }
    QPushButton* undoButton() const { return m_undo; }
    QPushButton* redoButton() const { return m_redo; }
    // What the buttons do for the edit on row `row` (asking first).
    void undoTo(int row);
    void redoTo(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chosenChanged();
    void takeTo(int row, bool redoing);

    core::ImageContext& m_image;
    std::function<void()> m_changed;
    QLabel* m_heading;
    QTreeWidget* m_table;
    QPushButton* m_undo;
    QPushButton* m_redo;
    core::journal::History m_history;
    std::vector<core::journal::EditState> m_states;  // newest first, as the rows
};

}  // namespace orvane::gui
