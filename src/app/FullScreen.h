#pragma once
// Full screen for the big screen: the window covers the whole screen and the
// 790 x 570 page is scaled uniformly to the largest size that fits, centred
// on the page colour. Outside full screen the pages keep their size and are
// placed as the start-up placed them, unless the window is to fit them
// (a desktop whose scaling leaves fewer pixels than the page needs): then
// they are scaled into the window as into the full screen. On a screen of
// high density the pictures are drawn for its device pixels in both.
#include "app/PageScaler.h"

#include <QObject>

#include <functional>

class QWidget;

namespace tirilo {

class TFullScreen : public QObject {
public:
    // `placeWindowed` puts the pages where they are outside full screen.
    TFullScreen(QWidget* window, std::vector<QWidget*> pages, std::function<void()> placeWindowed);

    void Toggle();
    bool Active() const { return active_; }
    // Outside full screen too the pages are scaled to fit the window.
    void SetFitWindow(bool fit);
    bool FitWindow() const { return fitWindow_; }
    // Lays the pages out again for the window as it is (after pages were
    // built, or the window was resized).
    void Refresh();

    // The largest factor at which the page fits `area` (pixels).
    static double FitScale(QSize area);

    TPageScaler Scaler;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> placeWindowed_;
    bool active_ = false;
    bool fitWindow_ = false;
    // Scales the pages to the largest size that fits the window, centred.
    void Fit();
};

} // namespace tirilo
