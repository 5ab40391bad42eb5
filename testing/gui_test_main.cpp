// GoogleTest main for widget tests: one QApplication for the whole process.
// Runs headless: the offscreen platform is chosen unless the caller set another, and a
// process-wide THeadlessAnswers records every box and question, so a test that forgets to
// answer one fails on its expectations instead of waiting for a click that never comes.
#include "shell/messages.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    folivo::shell::THeadlessAnswers noBoxes;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
