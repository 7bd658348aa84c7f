// The editor started as main() starts it, on the image named, quitting after its first paint:
// what a user waits for before the window shows. `orvane_startup_editor HOME [IMAGE [--visit]]`:
// with --visit it first shows every page, the portrait picker and the map, as a user looking
// round would (for its peak memory).
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstring>

#include "FirstPaint.h"
#include "core/image/ImageContext.h"
#include "gui/app/OrvaneDlg.h"
#include "gui/character/Character.h"
#include "gui/dialog/DialogLook.h"
#include "gui/dialog/TabControl.h"
#include "gui/enemy/Enemy.h"

namespace {

void lookRound(orvane::gui::COrvaneDlg& window) {
    using namespace orvane::gui;
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
        window.tabs()->setCurrentIndex(tab);
        window.grab();
    }
    // The picker is modal: shown, drawn and closed from inside its own loop.
    QTimer::singleShot(0, [] {
        if (auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            picker->grab();
            picker->reject();
        }
    });
    window.characterPage()->controlAs<QPushButton>(charid::kChangePortrait)->click();
    window.enemyPage()->controlAs<QPushButton>(enemyid::kMap)->click();
    if (QWidget* map = window.enemyPage()->mapWindow()) map->grab();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::gui::installDialogLook(app);
    orvane::core::ImageContext image;
    image.setProgramDir(argc > 1 ? argv[1] : ".");
    orvane::gui::COrvaneDlg window(image);
    if (argc > 2) window.useImage(QString::fromLocal8Bit(argv[2]));
    if (argc > 3 && std::strcmp(argv[3], "--visit") == 0) {
        window.show();
        lookRound(window);
    }
    orvane::bench::quitAfterFirstPaint(window);
    window.exec();
    return 0;
}
