// The editor started as main() starts it, on the image named, quitting after its first paint:
// what a user waits for before the window shows. `orvane_startup_editor HOME [IMAGE [--visit
// [--chart]]]`: with --visit it first shows every page, the portrait picker and the map, as a
// user looking round would (for its peak memory); with --chart it then opens an ally's growth
// chart, draws it and closes it, and prints "resident_kib N", the resident size once the chart
// is gone.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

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

// Opens the first ally's growth chart, draws it and closes it as the user would.
void lookAtTheChart(orvane::gui::COrvaneDlg& window) {
    using namespace orvane::gui;
    window.tabs()->setCurrentIndex(0);
    window.characterPage()->load(0);
    window.characterPage()->showGrowthChart();
    if (QWidget* chart = window.characterPage()->growthChart()) {
        chart->grab();
        chart->close();
    }
    // What the closed chart leaves is freed once its deferred deletions have run.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    window.update();  // the paint the probe quits after
}

long residentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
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
        if (argc > 4 && std::strcmp(argv[4], "--chart") == 0) {
            lookAtTheChart(window);
            std::printf("resident_kib %ld\n", residentKib());
            std::fflush(stdout);
        }
    }
    orvane::bench::quitAfterFirstPaint(window);
    window.exec();
    return 0;
}
