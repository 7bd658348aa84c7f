/*
 * Finds a page by walking from the main window's caption to its tab control and that control's
 * child dialogs, then calls the page's userMessage directly. A step that finds nothing yields
 * nullptr, which sendMessage turns into false.
 */
#include "gui/dialog/WindowMessages.h"

#include <QApplication>
#include <QWidget>

#include "gui/dialog/Dialog.h"
#include "gui/dialog/TabControl.h"

namespace orvane::gui {

QWidget* findTopLevelWindow(const QString& caption) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && !w->isHidden() && w->windowTitle() == caption) return w;
    }
    return nullptr;
}

Dialog* mainWindowPage(int creationIndex) {
    QWidget* main = findTopLevelWindow(QString::fromUtf8(kMainWindowCaption));
    if (!main) return nullptr;
    for (auto* tabs : main->findChildren<TabControl*>()) {
        // Other tab controls may sit inside the window, so the id property picks the main one.
        if (tabs->property(kTabControlIdProperty).toInt() != kMainTabControlId) continue;
        const QList<Dialog*> pages = tabs->pages();
        return creationIndex >= 0 && creationIndex < pages.size() ? pages[creationIndex] : nullptr;
    }
    return nullptr;
}

bool sendMessage(QWidget* target, int message) {
    // The cast gives nullptr for a null target as well as for a widget that is no Dialog.
    auto* dialog = qobject_cast<Dialog*>(target);
    return dialog && dialog->userMessage(message);
}

bool sendToMainWindowPage(int creationIndex, int message) {
    return sendMessage(mainWindowPage(creationIndex), message);
}

}  // namespace orvane::gui
