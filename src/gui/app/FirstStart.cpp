/*
 * Asks, when the user's directory has neither name list, whether to put demo data there. Both
 * offers look through hasAList first and return without a word when a list exists. One copies
 * ready lists from a shared directory, the other has the core library make lists and an image;
 * each writes only after a Yes.
 */
#include "gui/app/FirstStart.h"

#include <QDir>
#include <QFile>

#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {

namespace {
const char* const kLists[] = {"CharList.txt", "EnemyList.txt"};

// One list is enough to count as begun, so a user who has only EnemyList.txt is not asked.
bool hasAList(const QDir& home) {
    for (const char* list : kLists) {
        if (home.exists(QLatin1String(list))) return true;
    }
    return false;
}

}  // namespace

bool offerDemoLists(QWidget* owner, const QString& homeDir, const QString& sharedDir) {
    const QDir home(homeDir), shared(sharedDir);
    if (hasAList(home)) return false;  // the user has begun: nothing asked
    if (sharedDir.isEmpty()) return false;
    // Both lists must be there to copy: with only one of them shipped, no question is shown.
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
    for (const char* list : kLists) {
        // The copy stands left of the && so that the second list is tried even when the first one
        // failed. QFile::copy returns false rather than replace an existing file.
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

std::optional<QString> offerDemoImage(QWidget* owner, const QString& homeDir) {
    const QDir home(homeDir);
    if (hasAList(home)) return std::nullopt;  // the user has begun: nothing asked
    const QString image = home.filePath(QStringLiteral("OrvaneDemo.iso"));
    const QString question =
        QStringLiteral(
            "还没有打开过镜像，%1 中也没有名单（CharList.txt、EnemyList.txt）。\n\n"
            "要制作示例镜像 OrvaneDemo.iso 和示例名单来试用编辑器吗？（数据是虚构的，与 "
            "orvane-cli demo 相同。）游戏自己的名单请放在这个目录中，替换示例名单；"
            "游戏的镜像用“打开镜像”选择。")
            .arg(QDir::toNativeSeparators(homeDir));
    if (ui().message(owner, question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return std::nullopt;
    const std::string dir = homeDir.toStdString();
    std::string error;
    bool written = false;
    // The chain stops at the first step that fails, so the message below gives that step's reason.
    if (!core::writeDemoCharList(dir, &written, &error) ||
        !core::writeDemoEnemyList(dir, &written, &error) ||
        core::makeDemoImage(image.toStdString(), false, {}, error) == core::DemoOutcome::Failed) {
        ui().message(owner,
                     QStringLiteral("示例镜像未能制作：%1").arg(QString::fromStdString(error)));
        return std::nullopt;
    }
    return image;
}

}  // namespace orvane::gui
