#pragma once
// A window with our controls on the offscreen platform. The pointer is moved
// with QCursor::setPos (the offscreen cursor keeps it) and the tracker's idle
// check is run by hand, so the tests decide exactly when the idle moment is.
#include "controls/HoverTracker.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tirilo {

// Equal size and pixels; on a difference, says where.
inline ::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " instead of "
                                             << expected.width() << "x" << expected.height();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << actual.pixel(x, y) << " instead of "
                       << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
}

class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Outside every window before anything is shown, so that showing
        // enters nothing by accident.
        QCursor::setPos(QPoint(700, 500));
        tracker = std::make_unique<THoverTracker>(
            *qApp, [this](const std::exception& e) { errors.push_back(e.what()); });
        window = std::make_unique<QWidget>();
        window->setGeometry(0, 0, 400, 200);
    }

    void TearDown() override
    {
        window.reset();
        tracker.reset();
    }

    void Show()
    {
        window->show();
        QApplication::processEvents();
    }

    // Places the pointer at `p` of `w` (or of the window) and runs the idle check.
    void PointAt(QWidget* w, QPoint p = QPoint(2, 2))
    {
        QCursor::setPos(w->mapToGlobal(p));
        tracker->CheckNow();
    }
    void PointAway()
    {
        QCursor::setPos(QPoint(700, 500));
        tracker->CheckNow();
    }

    std::unique_ptr<THoverTracker> tracker;
    std::unique_ptr<QWidget> window;
    std::vector<std::string> log;
    std::vector<std::string> errors;
};

} // namespace tirilo
