#include "system/WindowGoneWatch.h"

#include "support/CoreApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace tirilo {

namespace {

// An X11 event of 32 bytes as XCB delivers it: code, window id at byte 8.
std::array<std::uint8_t, 32> Event(std::uint8_t code, std::uint32_t window)
{
    std::array<std::uint8_t, 32> bytes{};
    bytes[0] = code;
    std::memcpy(&bytes[8], &window, sizeof window);
    return bytes;
}

// Only the destruction of the watched window, reported by the window
// system, ends the program, and only once.
TEST(WindowGoneWatch, DestroyOfTheWatchedWindowEndsOnce)
{
    EnsureCoreApplication();
    WId watched = 0x400007;
    int gone = 0;
    TWindowGoneWatch watch([&] { return watched; }, [&] { ++gone; });
    struct Case {
        const char* what;
        QByteArray type;
        std::uint8_t code;
        std::uint32_t window;
        int gone;
    };
    const Case cases[] = {
        {"another window destroyed", "xcb_generic_event_t", 17, 0x400009, 0},
        {"the window unmapped", "xcb_generic_event_t", 18, 0x400007, 0},
        {"an event of another platform", "windows_generic_MSG", 17, 0x400007, 0},
        {"the window destroyed", "xcb_generic_event_t", 17, 0x400007, 1},
        {"destroyed again", "xcb_generic_event_t", 17, 0x400007, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto event = Event(c.code, c.window);
        qintptr result = 0;
        EXPECT_FALSE(watch.nativeEventFilter(c.type, event.data(), &result));
        QCoreApplication::processEvents();
        EXPECT_EQ(gone, c.gone);
    }
    // Before the window has a native id nothing counts as it.
    watched = 0;
    int early = 0;
    TWindowGoneWatch none([&] { return watched; }, [&] { ++early; });
    auto event = Event(17, 0);
    EXPECT_FALSE(none.nativeEventFilter("xcb_generic_event_t", event.data(), nullptr));
    QCoreApplication::processEvents();
    EXPECT_EQ(early, 0);
}

} // namespace

} // namespace tirilo
