#pragma once
// Tests of widgets need a QApplication; one is made on first use (on the
// offscreen platform unless another is set) and lives as long as the test
// program.
#include <QApplication>

namespace tirilo {

inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "tirilo-test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

} // namespace tirilo
