// The peer of the editor's start: a bare Qt dialog of four tabs, each with a few boxes, shown and
// quitting after its first paint. `orvane_startup_bare_qt [--cjk] [--visit]`: with --cjk it uses
// the editor's own dialog font (the CJK face the editor picks, at its size) and its first tab
// shows a page of Chinese captions, so that the editor is measured against the same font's
// cost; with --visit it first shows every tab.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>

#include "FirstPaint.h"
#include "gui/dialog/DialogUnits.h"

namespace {

bool hasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) return true;
    }
    return false;
}

// A page's worth of captions such as an ally's page shows, with a box beside each.
QWidget* captionPage() {
    static const char* const kCaptions[] = {
        "登场职业", "骑乘马匹", "马匹生命值", "人物头像", "等级",     "经验", "个人能力",
        "能力",     "峰值能力", "熟练度",     "个人特技", "习得特技", "名前", "生命值",
        "力量",     "魔力",     "技巧",       "速度",     "幸运",     "守备", "魔防",
        "移动",     "体格",     "短剑",       "剑",       "枪",       "斧",   "弓",
        "石弓",     "炎",       "雷",         "风",       "神圣",     "黑暗", "持有物品",
        "装备武器", "成长率",   "出击",       "所属",     "支援",     "特效", "恢复"};
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int n = 0;
    for (const char* text : kCaptions) {
        grid->addWidget(new QLabel(QString::fromUtf8(text)), n / 3, (n % 3) * 2);
        grid->addWidget(new QLineEdit(QStringLiteral("0")), n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool cjk = hasFlag(argc, argv, "--cjk");
    QDialog window;
    if (cjk) window.setFont(orvane::gui::dialogFont());
    auto* tabs = new QTabWidget(&window);
    for (const char* name : {"我军人物修改", "职业能力修改", "武器道具修改", "个体敌人修改"}) {
        QWidget* page = nullptr;
        if (cjk && tabs->count() == 0) {
            page = captionPage();
        } else {
            page = new QWidget;
            auto* form = new QFormLayout(page);
            form->addRow(new QListWidget);
            for (int i = 0; i < 8; ++i)
                form->addRow(QStringLiteral("数值"), new QLineEdit(QStringLiteral("0")));
            form->addRow(QStringLiteral("职业"), new QComboBox);
        }
        tabs->addTab(page, QString::fromUtf8(name));
    }
    (new QVBoxLayout(&window))->addWidget(tabs);
    if (hasFlag(argc, argv, "--visit")) {
        window.show();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            window.grab();
        }
    }
    orvane::bench::quitAfterFirstPaint(window);
    window.exec();
    return 0;
}
