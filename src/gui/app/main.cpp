#include <QApplication>
#include <QCommandLineParser>

#include "core/image/ImageContext.h"
#include "core/image/ProgramDir.h"
#include "gui/app/FirstStart.h"
#include "gui/app/OrvaneDlg.h"
#include "gui/dialog/DialogLook.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::gui::installDialogLook(app);

    // The version the command line's --version shows, and the commit of a checkout.
    QString version = QStringLiteral(ORVANE_VERSION);
    if (*ORVANE_COMMIT) version += QStringLiteral(" (%1)").arg(QLatin1String(ORVANE_COMMIT));
    QApplication::setApplicationVersion(version);

    // Qt's own options (--help, --version) are translated with the rest of Qt's texts; ours
    // are written in the same language.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Orvane：PS2 游戏光盘镜像的数据编辑器（职业、我军人物、武器道具、个体敌人）。"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption home(
        QStringLiteral("home"),
        QStringLiteral("存放 Location.ini、CharList.txt、EnemyList.txt 和撤销记录的目录。"),
        QStringLiteral("目录"));
    parser.addOption(home);
    parser.addPositionalArgument(QStringLiteral("镜像"),
                                 QStringLiteral("要打开的光盘镜像（.iso）。"),
                                 QStringLiteral("[镜像]"));
    parser.process(app);

    orvane::core::ImageContext image;
    const orvane::core::Home chosen = orvane::core::programHome(parser.value(home).toStdString());
    image.setProgramDir(chosen.dir);
    // An installed editor's first start: the user's directory is new and holds no name lists.
    if (chosen.kind == orvane::core::HomeKind::UserData) {
        orvane::gui::offerDemoLists(nullptr, QString::fromStdString(chosen.dir),
                                    QString::fromStdString(orvane::core::sharedDataDirectory()));
    }

    orvane::gui::COrvaneDlg window(image);
    if (!parser.positionalArguments().isEmpty())
        window.useImage(parser.positionalArguments().first());
    window.exec();
    return 0;
}
