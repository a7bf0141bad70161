#pragma once
// Tests whose code posts events to the UI thread need a Qt application
// object; one is made on first use and lives as long as the test program.
#include <QCoreApplication>

namespace tirilo {

inline void EnsureCoreApplication()
{
    static int argc = 1;
    static char name[] = "tirilo-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace tirilo
