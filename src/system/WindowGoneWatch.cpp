#include "WindowGoneWatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdint>

namespace tirilo {

namespace {

// The X11 protocol's DestroyNotify event as XCB delivers it: its code
// (the top bit marks an event sent by another client) and the destroyed
// window's id at byte 8.
constexpr std::uint8_t DestroyNotify = 17;
struct XcbDestroyNotify {
    std::uint8_t responseType;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};

} // namespace

TWindowGoneWatch::TWindowGoneWatch(std::function<WId()> window, std::function<void()> gone)
    : window_(std::move(window)), gone_(std::move(gone))
{
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

TWindowGoneWatch::~TWindowGoneWatch()
{
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool TWindowGoneWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (reported_ || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const XcbDestroyNotify*>(message);
    if ((event->responseType & 0x7f) != DestroyNotify)
        return false;
    const WId window = window_ ? window_() : 0;
    if (window == 0 || event->window != window)
        return false;
    reported_ = true;
    // Not inside the platform's event handling: the close runs afterwards.
    QMetaObject::invokeMethod(QCoreApplication::instance(), gone_, Qt::QueuedConnection);
    return false;
}

} // namespace tirilo
