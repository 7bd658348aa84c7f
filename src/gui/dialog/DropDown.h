#pragma once

#include <QComboBox>

namespace orvane::gui {

// The drop-down list of the dialog templates: closed, one line as high as its template allows;
// open, as wide as its longest entry, so that no entry is cut. A closed box too narrow for its
// text shows the whole text as its tooltip.
class DropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget* parent = nullptr);

    // Height in pixels of a closed drop-down list: one line of the dialog font with its frame.
    static int closedHeight();

    // Width in pixels the open list takes: the widest entry with the frame and scroll bar, at
    // least the closed box's width.
    int popupWidth() const;
    // The tooltip the closed box shows now: its whole text when it does not fit, else none.
    QString cutTextTip() const;

    void showPopup() override;

    // Appends `entries`, in order. The box keeps them in a list model of its own that shares
    // the list's strings (Qt's lists are copied on write), so the eight slot boxes of an ally
    // showing the 642 items hold one copy of them and build no item per entry; a change to
    // one box's entries (clear, insert) copies them for that box alone.
    void addEntries(const QStringList& entries);

protected:
    bool event(QEvent* event) override;

private:
    mutable int m_widestFor = -1;  // the entry count the widest entry was measured for
    mutable int m_widest = 0;
};

}  // namespace orvane::gui
