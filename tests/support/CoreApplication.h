#pragma once
// Tests whose code posts events to the UI thread need a Qt application
// object, font and screen lookups a GUI one; one is made on first use and
// lives as long as the test program (destroying it among the static objects
// at exit crashes inside Qt).
#include <QCoreApplication>
#include <QGuiApplication>

namespace tirilo {

template <class Application>
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "tirilo-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new Application(argc, argv);
}

inline void EnsureCoreApplication()
{
    EnsureApplication<QCoreApplication>();
}

inline void EnsureGuiApplication()
{
    EnsureApplication<QGuiApplication>();
}

} // namespace tirilo
