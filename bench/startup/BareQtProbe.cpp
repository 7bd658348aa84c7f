// The peer of the editor's start: a bare Qt dialog of four tabs, each with a few boxes, shown and
// quitting after its first paint; with --visit it first shows every tab.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>

#include "FirstPaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog window;
    auto* tabs = new QTabWidget(&window);
    for (const char* name : {"我军人物修改", "职业能力修改", "武器道具修改", "个体敌人修改"}) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        form->addRow(new QListWidget);
        for (int i = 0; i < 8; ++i)
            form->addRow(QStringLiteral("数值"), new QLineEdit(QStringLiteral("0")));
        form->addRow(QStringLiteral("职业"), new QComboBox);
        tabs->addTab(page, QString::fromUtf8(name));
    }
    (new QVBoxLayout(&window))->addWidget(tabs);
    if (argc > 1 && std::strcmp(argv[1], "--visit") == 0) {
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
