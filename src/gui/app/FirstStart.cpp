/*
 * Offers to copy a pair of sample lists into the user's directory, asking only when both are
 * available and neither is there yet.
 */
#include "gui/app/FirstStart.h"

#include <QDir>
#include <QFile>

#include "gui/dialog/UiServices.h"

namespace orvane::gui {

namespace {
const char* const kLists[] = {"CharList.txt", "EnemyList.txt"};
}  // namespace

bool offerDemoLists(QWidget* owner, const QString& homeDir, const QString& sharedDir) {
    const QDir home(homeDir), shared(sharedDir);
    for (const char* list : kLists) {
        if (home.exists(QLatin1String(list))) return false;  // the user has begun: nothing asked
    }
    // An empty path would make QDir mean the working directory.
    if (sharedDir.isEmpty()) return false;
    for (const char* list : kLists) {
        if (!shared.exists(QLatin1String(list))) return false;
    }
    const QString question =
        QStringLiteral(
            "在 %1 中没有名单（CharList.txt、EnemyList.txt）。\n\n"
            "要先使用示例名单吗？游戏自己的名单请放在这个目录中，替换示例名单。")
            .arg(QDir::toNativeSeparators(homeDir));
    if (ui().message(owner, question, MessageButtons::YesNo) != MessageAnswer::Yes) return false;
    bool copied = true;
    // The copy stands before `&& copied`, so the second list is tried even when the first failed;
    // one failure is enough for the message and a false result.
    for (const char* list : kLists) {
        copied =
            QFile::copy(shared.filePath(QLatin1String(list)), home.filePath(QLatin1String(list))) &&
            copied;
    }
    if (!copied) {
        ui().message(
            owner,
            QStringLiteral("示例名单未能复制到 %1。").arg(QDir::toNativeSeparators(homeDir)));
    }
    return copied;
}

}  // namespace orvane::gui
