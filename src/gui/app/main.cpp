#include <QApplication>
#include <QCommandLineParser>

#include "app/OrvaneDlg.h"
#include "platform/DialogLook.h"
#include "image/ImageContext.h"
#include "image/ProgramDir.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::gui::installDialogLook(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Orvane: editor for the game data of a PS2 disc image"));
    parser.addHelpOption();
    const QCommandLineOption home(
        QStringLiteral("home"),
        QStringLiteral("Directory for Location.ini, CharList.txt and EnemyList.txt."),
        QStringLiteral("DIR"));
    parser.addOption(home);
    parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("Disc image to open."),
                                 QStringLiteral("[IMAGE]"));
    parser.process(app);

    orvane::core::ImageContext image;
    image.setProgramDir(orvane::core::programDirectory(parser.value(home).toStdString()));

    orvane::gui::COrvaneDlg window(image);
    if (!parser.positionalArguments().isEmpty())
        window.useImage(parser.positionalArguments().first());
    window.exec();
    return 0;
}
