/*
 * Routes message boxes and file dialogs through one replaceable object. ui() returns the installed
 * services, or the static Qt ones while the pointer is null, so callers need no check of their
 * own.
 */
#include "gui/dialog/UiServices.h"

#include <QFileDialog>
#include <QMessageBox>

namespace orvane::gui {
namespace {

class QtUiServices final : public UiServices {
public:
    MessageAnswer message(QWidget* owner, const QString& text, MessageButtons buttons) override {
        const QString title = QString::fromUtf8(kAppTitle);
        if (buttons == MessageButtons::YesNo) {
            // No is the default button, and any result other than Yes counts as No.
            return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes
                       ? MessageAnswer::Yes
                       : MessageAnswer::No;
        }
        QMessageBox::warning(owner, title, text, QMessageBox::Ok);
        return MessageAnswer::Ok;
    }

    std::optional<QString> openFile(QWidget* owner, const QString& filter) override {
        // ReadOnly keeps the user from renaming or deleting files inside Qt's dialog.
        const QString path = QFileDialog::getOpenFileName(owner, QString(), QString(), filter,
                                                          nullptr, QFileDialog::ReadOnly);
        // Qt reports a cancelled dialog as an empty path.
        if (path.isEmpty()) return std::nullopt;
        return path;
    }

    std::optional<QString> saveFile(QWidget* owner, const QString& suggested,
                                    const QString& filter) override {
        const QString path = QFileDialog::getSaveFileName(owner, QString(), suggested, filter);
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
};

QtUiServices g_qtServices;
UiServices* g_services = nullptr;

}  // namespace

UiServices& ui() { return g_services ? *g_services : g_qtServices; }

// Only the pointer is stored, so the object must outlive its use here or be replaced first.
void setUi(UiServices* services) { g_services = services; }

}  // namespace orvane::gui
