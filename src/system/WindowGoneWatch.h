#pragma once
// Notices when the window system destroys a window of ours from outside
// (another program closing it by force, a window manager that crashed):
// Qt takes no notice of that, and the program would go on playing with no
// window to stop it. The program then ends as on a normal close.
#include <QAbstractNativeEventFilter>
#include <QWindow>
#include <functional>

namespace tirilo {

class TWindowGoneWatch : public QAbstractNativeEventFilter {
public:
    // `window` gives the native id of the watched window (0 while it has
    // none); `gone` runs once, on the event loop's thread, when the window
    // system reports that window destroyed. Installs itself on the running
    // application and removes itself when it goes.
    TWindowGoneWatch(std::function<WId()> window, std::function<void()> gone);
    ~TWindowGoneWatch() override;
    TWindowGoneWatch(const TWindowGoneWatch&) = delete;
    TWindowGoneWatch& operator=(const TWindowGoneWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<WId()> window_;
    std::function<void()> gone_;
    bool reported_ = false;
};

} // namespace tirilo
