/*
 * Switches the window between full screen and maximized and keeps the pages laid out to match.
 * Toggle(), SetFitWindow() and the window's own events all end in Refresh(), which either scales
 * the pages through Fit() or returns them to scale 1 and their start-up places.
 */
#include "FullScreen.h"

#include "app/Pages.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tirilo {

TFullScreen::TFullScreen(QWidget* window, std::vector<QWidget*> pages, std::function<void()> placeWindowed)
    : QObject(window), Scaler(std::move(pages)), window_(window), placeWindowed_(std::move(placeWindowed))
{
    window_->installEventFilter(this);
}

double TFullScreen::FitScale(QSize area)
{
    // The tighter side decides: 1920 x 1080 allows 2.43 by width but 1.89 by height, so 1.89 is
    // taken.
    return std::min(area.width() / double(PageWidth), area.height() / double(PageHeight));
}

void TFullScreen::Toggle()
{
    // Flipped first, so that resize events raised by the calls below already meet the new mode.
    active_ = !active_;
    QScreen* screen = window_->screen();
    if (active_) {
        window_->setWindowState(Qt::WindowFullScreen);
        // Where no window manager sets the size, the window takes the screen itself.
        if (screen)
            window_->setGeometry(screen->geometry());
    } else {
        window_->setWindowState(Qt::WindowMaximized);
        if (screen)
            window_->setGeometry(screen->availableGeometry());
    }
    Refresh();
}

void TFullScreen::SetFitWindow(bool fit)
{
    fitWindow_ = fit;
    Refresh();
}

void TFullScreen::Refresh()
{
    const double ratio = window_->devicePixelRatioF();
    if (!active_ && !fitWindow_) {
        if (Scaler.Scale() != 1.0 || Scaler.PixelRatio() != ratio)
            Scaler.Apply(1.0, {}, ratio);
        else
            Scaler.Reapply();
        // Comes after the scaler, so that the start-up's placing has the last word.
        placeWindowed_();
        return;
    }
    Fit();
}

void TFullScreen::Fit()
{
    const double ratio = window_->devicePixelRatioF();
    const QSize area = window_->size();
    // The window shrunk to nothing as it closes: nothing to lay out.
    if (area.isEmpty())
        return;
    const double scale = FitScale(area);
    const int width = static_cast<int>(std::lround(PageWidth * scale));
    const int height = static_cast<int>(std::lround(PageHeight * scale));
    // The rest is halved on both sides: at 1920 x 1080 the page is 1497 x 1080 and starts at x =
    // 211, y = 0.
    Scaler.Apply(scale, QPoint((area.width() - width) / 2, (area.height() - height) / 2), ratio);
}

bool TFullScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A change of screen counts in either mode, as the pixel ratio may differ there.
    if (watched == window_ &&
        ((event->type() == QEvent::Resize && (active_ || fitWindow_)) || event->type() == QEvent::ScreenChangeInternal))
        Refresh();
    return false;
}

} // namespace tirilo
