#include "system/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace tirilo {

namespace {

QScreen* Primary()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

// Without a screen (no display at all) every figure is 0, so the start-up
// check refuses with its notice instead of crashing.
int TQtScreen::Width()
{
    QScreen* screen = Primary();
    return screen ? screen->geometry().width() : 0;
}

int TQtScreen::Height()
{
    QScreen* screen = Primary();
    return screen ? screen->geometry().height() : 0;
}

int TQtScreen::ColorDepth()
{
    QScreen* screen = Primary();
    return screen ? screen->depth() : 0;
}

QRect TQtScreen::AvailableGeometry()
{
    QScreen* screen = Primary();
    return screen ? screen->availableGeometry() : QRect();
}

double TQtScreen::PixelRatio()
{
    QScreen* screen = Primary();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace tirilo
