#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "gui/dialog/DialogTemplate.h"

namespace orvane::gui {

// A dialog built from its template: every control created at its place in dialog units and
// addressed by its numeric id. Handlers registered here run only on the user's actions; the
// setters below never run them.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);

    QWidget* control(int id) const { return m_controls.value(id); }
    template <class T>
    T* controlAs(int id) const {
        return qobject_cast<T*>(control(id));
    }

    // Programmatic changes: they never run change handlers.
    void setText(int id, const QString& text);
    QString text(int id) const;
    void setChecked(int id, bool checked);
    bool isChecked(int id) const;
    void setCurSel(int id, int index);  // −1 clears the selection
    int curSel(int id) const;           // −1 when nothing is selected
    void addStrings(int id, const QStringList& entries);
    // Fills a combo or list box from a name list, in order and unsorted, so that the selection
    // index is the entry number.
    void addStrings(int id, const std::vector<std::string>& utf8Entries);
    void showControl(int id, bool visible);
    void enableControl(int id, bool enabled);

    // User actions.
    void onClicked(int id, std::function<void()> handler);
    void onSelChange(int id, std::function<void()> handler);
    void onEditChange(int id, std::function<void()> handler);

    // Window timers, by the dialog's own timer ids.
    void setTimer(int timerId, int milliseconds);
    void killTimer(int timerId);

    // A frameless dialog is placed before it is shown, centred over its owner's window: left to
    // the window manager, it would be put somewhere Qt never learns of, and its drop-down
    // lists would open where Qt believes it is.
    void setVisible(bool visible) override;

    // A user message sent synchronously by another dialog; returns whether it was handled.
    virtual bool userMessage(int message);

    // Radio buttons in the same group as `id` (the group runs from a kGroup control to the next).
    QList<int> radioGroup(int id) const;

protected:
    // Enter on a push button that has the focus clicks that button, as the dialogs of the
    // templates' platform do; true when it did.
    bool clickFocusedButton(QKeyEvent* event);
    virtual void onTimer(int timerId);
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;  // the thin border of a popup

private:
    QWidget* createControl(const ControlSpec& entry);

    bool m_popup;
    QHash<int, QWidget*> m_controls;
    QHash<int, int> m_groupOf;           // control id → radio group number
    QHash<int, int> m_qtTimerToTimerId;  // Qt's timer id → the dialog's timer id
    QHash<int, int> m_timerIdToQtTimer;
};

}  // namespace orvane::gui
