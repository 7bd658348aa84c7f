/*
 * Turns the English texts of the journal and the command line into the editor's Chinese. Each
 * function tries anchored patterns against the whole text, fills a Chinese sentence from the
 * captures, and returns the text unchanged when nothing fits. undoFailureLabel passes an operation
 * name found inside a reason through operationLabel, so names read alike in questions, lists and
 * errors. The patterns depend on the exact wording of those texts: if it changes there, the
 * English shows through here.
 */
#include "gui/app/Operations.h"

#include <QRegularExpression>
#include <utility>

#include "gui/dialog/ImageAccess.h"

namespace orvane::gui {

namespace {

// The tables' command-line names, as the pages call them.
QString tableLabel(const QString& name) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"classes", "职业"},
        {"items", "武器道具"},
        {"allies", "我军人物"},
        {"growth", "成长"},
        {"personal-weapons", "个人专用武器"},
        {"enemies", "个体敌人"},
        // One record, as the command line names it.
        {"class", "职业"},
        {"item", "武器道具"},
        {"ally", "我军人物"},
        {"growth record", "成长"},
        {"growth records", "成长"},
        {"personal weapon", "个人专用武器"},
        {"enemy", "个体敌人"},
    };
    // The match is exact and covers the plural table names as well as the singular forms; an
    // unknown name is returned as it came.
    for (const auto& [english, chinese] : kNames) {
        if (name == QLatin1String(english)) return QString::fromUtf8(chinese);
    }
    return name;
}

}  // namespace

QString operationLabel(const std::string& operation) {
    QString text = QString::fromStdString(operation);
    // The editor's own names of earlier versions.
    static const std::pair<const char*, const char*> kOld[] = {
        {": class ", "：职业 "},
        {": item ", "：道具 "},
        {": ally ", "：人物 "},
        {": portrait ", "：头像 "},
    };
    // Only a name that begins with a non-ASCII character is treated as the editor's own, so a file
    // name containing \": item \" in a command-line operation is left alone. \"职业能力修改: class 12\"
    // becomes \"职业能力修改：职业 12\", then passes the patterns below unmatched, as they begin with
    // English words.
    if (!text.isEmpty() && text.at(0).unicode() > 0x7F) {
        for (const auto& [english, chinese] : kOld)
            text.replace(QLatin1String(english), QString::fromUtf8(chinese));
    }
    static const QRegularExpression apply(
        QStringLiteral("^apply (.*): (\\d+) records? of a changeset$"));
    // \"apply items.tsv: 3 items\" gives items.tsv, 3 and items, and so \"导入表格 items.tsv：3
    // 条武器道具记录\". The names with a space are spelled out because [a-z-]+ does not cross one.
    static const QRegularExpression applyTable(
        QStringLiteral("^apply (.*): (\\d+) ([a-z-]+|growth records?|personal weapon)$"));
    // Several tables in one edit: "apply mod.json: 1 class, 3 items".
    static const QRegularExpression applyTables(QStringLiteral(
        "^apply (.*): ((?:\\d+ (?:[a-z-]+|growth records?|personal weapon))(?:, \\d+ "
        "(?:[a-z-]+|growth records?|personal weapon))+)$"));
    static const QRegularExpression restore(QStringLiteral("^restore ([a-z-]+) (.*)$"));
    static const QRegularExpression patch(QStringLiteral("^patch import (.*)$"));
    if (const auto m = apply.match(text); m.hasMatch())
        return QStringLiteral("导入修改集 %1：%2 条记录").arg(m.captured(1), m.captured(2));
    if (const auto m = applyTable.match(text); m.hasMatch())
        return QStringLiteral("导入表格 %1：%2 条%3记录")
            .arg(m.captured(1), m.captured(2), tableLabel(m.captured(3)));
    if (const auto m = applyTables.match(text); m.hasMatch()) {
        QStringList parts;
        for (const QString& part : m.captured(2).split(QStringLiteral(", "))) {
            // The cut is at the first space only, so \"2 growth records\" splits into \"2\" and
            // \"growth records\", which tableLabel knows as a whole.
            const qsizetype space = part.indexOf(QLatin1Char(' '));
            parts << QStringLiteral("%1 条%2记录")
                         .arg(part.left(space), tableLabel(part.mid(space + 1)));
        }
        return QStringLiteral("导入表格 %1：%2")
            .arg(m.captured(1), parts.join(QStringLiteral("，")));
    }
    // \"restore enemies 4\" becomes \"还原个体敌人：4\"; the argument --all is put as a word, anything
    // else is shown as typed.
    if (const auto m = restore.match(text); m.hasMatch()) {
        const QString which =
            m.captured(2) == QLatin1String("--all") ? QStringLiteral("全部") : m.captured(2);
        return QStringLiteral("还原%1：%2").arg(tableLabel(m.captured(1)), which);
    }
    if (const auto m = patch.match(text); m.hasMatch())
        return QStringLiteral("导入补丁 %1").arg(m.captured(1));
    return text;
}

QString undoFailureLabel(const std::string& reason) {
    const QString text = QString::fromStdString(reason);
    // The captures are address, size and operation, but the Chinese sentence names the operation
    // first, hence the order 3, 1, 2 in arg below.
    static const QRegularExpression region(
        QStringLiteral("^the region at (0x[0-9A-F]+) \\((\\d+) bytes\\) of \"(.*)\" has changed "
                       "since; nothing was changed$"));
    // There is no end anchor: whatever follows the byte range is accepted and dropped.
    static const QRegularExpression damaged(
        QStringLiteral("^the journal is damaged after \"(.*)\" \\(bytes (\\d+)-(\\d+) "));
    if (const auto m = region.match(text); m.hasMatch())
        return QStringLiteral("“%1”写入的 %2 处（%3 字节）此后又被修改过；没有做任何修改。")
            .arg(operationLabel(m.captured(3).toStdString()), m.captured(1), m.captured(2));
    if (const auto m = damaged.match(text); m.hasMatch())
        return QStringLiteral(
                   "修改记录在“%1”之后已损坏（第 %2–%3 "
                   "字节无法读取），其后的修改无从得知；没有做任何修改。")
            .arg(operationLabel(m.captured(1).toStdString()), m.captured(2), m.captured(3));
    // A failed undo or redo, in the words of a failed write.
    static const QRegularExpression journal(
        QStringLiteral("^cannot write the journal \\((.*)\\); nothing( more)? was changed$"));
    // The second capture decides between two messages, since the user must know whether the image
    // was restored or may be partly changed.
    static const QRegularExpression written(QStringLiteral(
        "^writing the image failed \\((.*)\\); (it was put back as it was|the image may be partly "
        "changed)$"));
    static const QRegularExpression complete(
        QStringLiteral("^the journal could not record that the change ended \\((.*)\\): "));
    if (const auto m = journal.match(text); m.hasMatch())
        return QString::fromUtf8(kJournalFailedMessage).arg(m.captured(1));
    if (const auto m = written.match(text); m.hasMatch())
        return QString::fromUtf8(m.captured(2).startsWith(QStringLiteral("it was"))
                                     ? kWriteFailedRestoredMessage
                                     : kWriteFailedMessage)
            .arg(m.captured(1));
    if (const auto m = complete.match(text); m.hasMatch())
        return QString::fromUtf8(kWriteCompleteUnmarkedMessage).arg(m.captured(1));
    // These reasons carry no variable part, so they are compared whole.
    if (reason == "the image cannot be opened, or another process is using it")
        return QStringLiteral("没有打开镜像文件，或者其它进程正在使用镜像");
    if (reason == "nothing to undo") return QString::fromUtf8(kNothingToUndo);
    if (reason == "nothing to redo") return QString::fromUtf8(kNothingToRedo);
    return text;
}

}  // namespace orvane::gui
