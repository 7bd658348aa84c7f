/*
 * Ties a row of tabs to dialogs that are plain children of the same widget. Inserting or selecting
 * a tab through this class blocks the bar's signals, so neither reaches currentChanged. The bar is
 * laid out in resizeEvent, which insertItem also calls directly.
 */
#include "gui/dialog/TabControl.h"

#include <QSignalBlocker>
#include <QVariant>
#include <algorithm>

#include "gui/dialog/Dialog.h"

namespace orvane::gui {

TabControl::TabControl(QTabBar::Shape shape, QWidget* parent)
    : QWidget(parent), m_bar(new QTabBar(this)) {
    m_bar->setShape(shape);
    m_bar->setDrawBase(true);
    m_bar->setExpanding(false);
    connect(m_bar, &QTabBar::currentChanged, this, &TabControl::currentChanged);
}

int TabControl::insertItem(int index, const QString& text) {
    // QTabBar makes the first tab inserted current and signals it; the blocker keeps that from the
    // owner.
    const QSignalBlocker blocker(m_bar);
    const int at = m_bar->insertTab(index, text);
    m_bar->adjustSize();
    resizeEvent(nullptr);
    return at;
}

void TabControl::setCurrentIndex(int index) {
    const QSignalBlocker blocker(m_bar);
    m_bar->setCurrentIndex(index);
}

QList<Dialog*> TabControl::pages() const {
    if (m_makeRemaining) m_makeRemaining();
    QList<Dialog*> pages = findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly);
    // A page without the property counts as 0, and the stable sort keeps equal pages in child
    // order.
    std::stable_sort(pages.begin(), pages.end(), [](const Dialog* a, const Dialog* b) {
        return a->property(kCreationIndexProperty).toInt() <
               b->property(kCreationIndexProperty).toInt();
    });
    return pages;
}

void TabControl::resizeEvent(QResizeEvent*) {
    const int barHeight = m_bar->sizeHint().height();
    const bool bottom =
        m_bar->shape() == QTabBar::RoundedSouth || m_bar->shape() == QTabBar::TriangularSouth;
    // At the bottom, a bar 24 high in a control 400 high starts at 376.
    m_bar->setGeometry(0, bottom ? height() - barHeight : 0, width(), barHeight);
    m_bar->raise();
}

}  // namespace orvane::gui
