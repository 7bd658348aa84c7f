#pragma once

#include <QFrame>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;

namespace orvane::gui {

// A find bar over the top of a list box or of a combo box's list: typing into the list (or
// Ctrl+F) opens it, and the list keeps only the rows whose name holds the text (compared as
// the command line's find compares names) or whose number is the text, as the command line
// numbers the records. Enter takes the first row as if the user had chosen it; Escape closes the
// bar and nothing else. The template's controls never move: the bar lies over the list.
class FindBar : public QFrame {
    Q_OBJECT
public:
    // The row's record key as the command line prints it ("45", "C04-B3-U00").
    using Numbering = std::function<QString(int row)>;
    // Takes a text that names no row of the list (a key of another chapter, say); true when it
    // found and chose the record.
    using Elsewhere = std::function<bool(const QString& text)>;
    // What Elsewhere would choose for the text, for the bar's status line; empty for nothing.
    using ElsewhereName = std::function<QString(const QString& text)>;

    FindBar(QListWidget* list, Numbering numbering);
    FindBar(QComboBox* combo, Numbering numbering);

    void setElsewhere(Elsewhere elsewhere, ElsewhereName name = {}) {
        m_elsewhere = std::move(elsewhere);
        m_elsewhereName = std::move(name);
    }

    // Opens the bar with `text` typed (empty for Ctrl+F).
    void open(const QString& text = {});
    // Closes it: every row shows again, the chosen one in view.
    void dismiss();
    bool isOpen() const { return isVisible(); }

    QLineEdit* field() const { return m_field; }
    QWidget* target() const { return m_target; }
    // What the bar says of its rows and of what Enter takes: whole here; on the bar's status
    // line elided to its width, with the whole text as the line's tooltip.
    QString summary() const;
    QLabel* statusLine() const { return m_summary; }
    QString rowNumber(int row) const { return m_numbering(row); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FindBar(QWidget* target, QAbstractItemView* view, Numbering numbering);
    int rowCount() const;
    QString rowText(int row) const;
    void setRowHidden(int row, bool hidden);
    void narrow();
    void take();
    void choose(int row);
    void place();
    void showSummary();

    QWidget* m_target;          // the list box or the combo box
    QAbstractItemView* m_view;  // its rows
    QListWidget* m_list = nullptr;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_field;
    QLabel* m_summary;
    Numbering m_numbering;
    Elsewhere m_elsewhere;
    ElsewhereName m_elsewhereName;
    QList<int> m_shown;
    int m_preferred = -1;  // a row whose number is the text: Enter takes it first
};

}  // namespace orvane::gui
