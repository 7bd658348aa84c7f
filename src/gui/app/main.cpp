#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/image/ImageContext.h"
#include "core/image/ProgramDir.h"
#include "core/text/LocationIni.h"
#include "generated/BuildCommit.h"
#include "gui/app/FirstStart.h"
#include "gui/app/OrvaneDlg.h"
#include "gui/dialog/DialogLook.h"

namespace {

// The options QApplication takes from the line itself (with one dash or two, a value after
// them or after "="): the line is first read without a window system, where nothing takes
// them, and they must not be called unknown there.
QStringList withoutQtOptions(const QStringList& arguments) {
    static const std::pair<const char*, bool> kQtOptions[] = {
        {"platform", true},        {"platformpluginpath", true},
        {"platformtheme", true},   {"plugin", true},
        {"qwindowgeometry", true}, {"qwindowicon", true},
        {"qwindowtitle", true},    {"session", true},
        {"display", true},         {"geometry", true},
        {"style", true},           {"stylesheet", true},
        {"reverse", false},        {"widgetcount", false},
        {"nograb", false},         {"dograb", false},
        {"sync", false},
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            kept << argument;
            continue;
        }
        if (argument == QStringLiteral("--")) {
            kept << arguments.mid(i);
            break;
        }
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const QString bare = name.section(QLatin1Char('='), 0, 0);
        bool qt = false;
        for (const auto& [option, takesValue] : kQtOptions) {
            if (bare != QLatin1String(option)) continue;
            qt = true;
            if (takesValue && !name.contains(QLatin1Char('='))) ++i;
        }
        if (!qt) kept << argument;
    }
    return kept;
}

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    // The version the command line's --version shows, and the commit it was built from.
    QString version = QStringLiteral(ORVANE_VERSION);
    if (*ORVANE_COMMIT) version += QStringLiteral(" (%1)").arg(QLatin1String(ORVANE_COMMIT));
    QCoreApplication::setApplicationVersion(version);
}

struct StartLine {
    QString home;
    QString image;
};

// Reads the line before any window system is opened, so that --help, --version and a wrong
// line are answered where there is no display: --help and --version end the program with 0, a
// wrong line with 2, as the command-line program does. Qt's own options (--help, --version) are
// translated with the rest of Qt's texts; ours are written in the same language.
StartLine readStartLine(int& argc, char** argv) {
    QCoreApplication early(argc, argv);
    nameTheProgram();
    orvane::gui::installQtTranslation(early);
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
    const QStringList line = withoutQtOptions(QCoreApplication::arguments());
    if (!parser.parse(line)) {
        std::fprintf(stderr, "orvane: %s\n%s\n", qUtf8Printable(parser.errorText()),
                     qUtf8Printable(QStringLiteral("用 orvane --help 查看选项。")));
        std::exit(2);
    }
    parser.process(line);  // --help, --help-all and --version: answered, and the program ends
    if (parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "orvane: %s\n%s\n",
                     qUtf8Printable(QStringLiteral("只能打开一个镜像。")),
                     qUtf8Printable(QStringLiteral("用 orvane --help 查看选项。")));
        std::exit(2);
    }
    return {parser.value(home), parser.positionalArguments().value(0)};
}

}  // namespace

int main(int argc, char** argv) {
    const StartLine line = readStartLine(argc, argv);
    QApplication app(argc, argv);
    nameTheProgram();
    orvane::gui::installDialogLook(app);

    orvane::core::ImageContext image;
    const orvane::core::Home chosen = orvane::core::programHome(line.home.toStdString());
    image.setProgramDir(chosen.dir);
    // An installed editor's first start: the user's directory is new and holds no name lists.
    // With no image to open either, the demo image is offered with the lists.
    QString startImage = line.image;
    if (chosen.kind == orvane::core::HomeKind::UserData) {
        const QString dir = QString::fromStdString(chosen.dir);
        const auto remembered = orvane::core::readLocationIni(chosen.dir);
        if (startImage.isEmpty() && (!remembered || remembered->empty())) {
            startImage = orvane::gui::offerDemoImage(nullptr, dir).value_or(QString());
        } else {
            orvane::gui::offerDemoLists(
                nullptr, dir, QString::fromStdString(orvane::core::sharedDataDirectory()));
        }
    }

    orvane::gui::COrvaneDlg window(image);
    if (!startImage.isEmpty()) window.useImage(startImage);
    window.exec();
    return 0;
}
