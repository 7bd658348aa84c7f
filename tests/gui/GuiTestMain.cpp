/*
 * Runs the GUI tests under one QApplication, defaulting to Qt's offscreen platform, which must be
 * chosen before that object is built.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/dialog/DialogLook.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::gui::installDialogLook(app);
    return RUN_ALL_TESTS();
}
