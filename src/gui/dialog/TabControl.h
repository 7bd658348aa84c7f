#pragma once

#include <QTabBar>
#include <QWidget>
#include <functional>

namespace orvane::gui {

class Dialog;

// A tab control whose pages are plain child dialogs placed by the owner, as on the main window:
// the tab row sits along one edge and the pages are the control's children in creation order.
// An owner that makes some pages only when first needed gives each page its place in that
// order (kCreationIndexProperty) and a maker of the pages not made yet.
class TabControl : public QWidget {
    Q_OBJECT
public:
    TabControl(QTabBar::Shape shape, QWidget* parent);

    int insertItem(int index, const QString& text);
    int currentIndex() const { return m_bar->currentIndex(); }
    void setCurrentIndex(int index);
    int count() const { return m_bar->count(); }
    QTabBar* tabBar() const { return m_bar; }

    static constexpr const char* kCreationIndexProperty = "orvane-creation-index";
    // Called before the pages are listed: makes every page not made yet.
    void setPageMaker(std::function<void()> makeRemaining) {
        m_makeRemaining = std::move(makeRemaining);
    }
    // The dialog children, every one made, in the order they were (or would have been) created.
    QList<Dialog*> pages() const;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* m_bar;
    std::function<void()> m_makeRemaining;
};

}  // namespace orvane::gui
