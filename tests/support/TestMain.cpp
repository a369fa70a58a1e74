#include "modules/OptionalModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Times in the tests are written in the C locale's long format, unless a suite runs its cases under each
    // of the users' locales.
    const QByteArray locale = qgetenv("VEDATOR_TEST_LOCALE");
    qputenv("LC_ALL", locale.isEmpty() ? QByteArray("C.UTF-8") : locale);
    // The build tree's own runtime folder, whoever runs the tests (ctest names it too).
    const QString runtime = QStringLiteral(VEDATOR_TEST_RUNTIME_DIR);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    if (qEnvironmentVariable("XDG_RUNTIME_DIR") == runtime) {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The modules the program keeps beside itself, as this build made them.
    FindModulesIn(VEDATOR_MODULE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
