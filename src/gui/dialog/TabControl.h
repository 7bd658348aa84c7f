#pragma once

#include <QTabBar>
#include <QWidget>

namespace orvane::gui {

class Dialog;

// A tab control whose pages are plain child dialogs placed by the owner, as on the main window:
// the tab row sits along one edge and the pages are the control's children in creation order.
class TabControl : public QWidget {
    Q_OBJECT
public:
    TabControl(QTabBar::Shape shape, QWidget* parent);

    int insertItem(int index, const QString& text);
    int currentIndex() const { return m_bar->currentIndex(); }
    void setCurrentIndex(int index);
    int count() const { return m_bar->count(); }
    QTabBar* tabBar() const { return m_bar; }

    // The dialog children, in the order they were created.
    QList<Dialog*> pages() const;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* m_bar;
};

}  // namespace orvane::gui
