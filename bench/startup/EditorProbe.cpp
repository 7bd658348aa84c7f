// The editor started as main() starts it, on the image named, quitting after its first paint:
// what a user waits for before the window shows. `orvane_startup_editor HOME [IMAGE]`.
#include <QApplication>
#include <QTimer>

#include "FirstPaint.h"
#include "app/OrvaneDlg.h"
#include "image/ImageContext.h"
#include "platform/DialogLook.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::gui::installDialogLook(app);
    orvane::core::ImageContext image;
    image.setProgramDir(argc > 1 ? argv[1] : ".");
    orvane::gui::COrvaneDlg window(image);
    if (argc > 2) window.useImage(QString::fromLocal8Bit(argv[2]));
    orvane::bench::quitAfterFirstPaint(window);
    window.exec();
    return 0;
}
