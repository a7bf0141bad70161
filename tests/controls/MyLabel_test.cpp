#include "ControlsFixture.h"
#include "controls/MyLabel.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest/QTest>

namespace tirilo {

namespace {

class MyLabelTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        a = Label("A", 10);
        b = Label("B", 150);
        Show();
    }

    TMyLabel* Label(const char* name, int x)
    {
        auto* l = new TMyLabel(tracker.get(), window.get());
        l->setText(name);
        l->setGeometry(x, 10, 100, 30);
        l->OnMouseEnter = [this, name](QObject* sender) {
            log.push_back(std::string("enter ") + name);
            EXPECT_EQ(sender->property("text").toString().toStdString(), name);
        };
        l->OnMouseLeave = [this, name](QObject*) { log.push_back(std::string("leave ") + name); };
        return l;
    }

    using Log = std::vector<std::string>;
    TMyLabel* a = nullptr;
    TMyLabel* b = nullptr;
};

TEST_F(MyLabelTest, EnterAndLeaveOnlyWhenTheControlUnderThePointerChanges)
{
    PointAt(a, QPoint(5, 5));
    PointAt(a, QPoint(60, 20)); // within the same title: nothing more
    tracker->CheckNow();
    PointAt(window.get(), QPoint(120, 100)); // the bare page
    PointAt(b);
    PointAt(a);
    PointAway();
    EXPECT_EQ(log, (Log{"enter A", "leave A", "enter B", "leave B", "enter A", "leave A"}));
}

TEST_F(MyLabelTest, LabelWithoutHandlersIgnoresBoth)
{
    a->OnMouseEnter = nullptr;
    a->OnMouseLeave = nullptr;
    PointAt(a);
    PointAt(b);
    EXPECT_EQ(log, (Log{"enter B"}));
}

// Qt's own enter and leave arrive at once; ours only when the loop is about to wait.
TEST_F(MyLabelTest, NotifiesWhenTheEventLoopGoesIdle)
{
    const auto idle = [] {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QCursor::setPos(a->mapToGlobal(QPoint(3, 3)));
    QApplication::processEvents(); // a plain dispatch is not idle
    EXPECT_TRUE(log.empty());
    idle();
    EXPECT_EQ(log, (Log{"enter A"}));
    idle(); // nothing changed: nothing told
    // The pointer stays; the label under it goes and another takes its place.
    a->hide();
    b->move(a->pos());
    idle();
    EXPECT_EQ(log, (Log{"enter A", "leave A", "enter B"}));
}

// A handler that dispatches pending events or runs a nested event loop gets
// no notification inside; the change is caught up afterwards, leave first.
TEST_F(MyLabelTest, NothingIsDeliveredWhileAHandlerRuns)
{
    a->OnMouseEnter = [this](QObject*) {
        log.push_back("enter A begins");
        QCursor::setPos(b->mapToGlobal(QPoint(3, 3)));
        QApplication::processEvents();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        tracker->CheckNow();
        log.push_back("enter A ends");
    };
    PointAt(a);
    EXPECT_EQ(log, (Log{"enter A begins", "enter A ends"}));
    tracker->CheckNow();
    EXPECT_EQ(log, (Log{"enter A begins", "enter A ends", "leave A", "enter B"}));
}

TEST_F(MyLabelTest, WhileACaptureIsHeldOnlyTheCapturingControlIsTold)
{
    PointAt(a);
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(5, 5));
    PointAt(b); // dragged off A, over B: A is left, B is told nothing
    PointAt(a); // back onto A
    PointAt(b);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    tracker->CheckNow(); // B under the pointer at the release: no enter yet
    EXPECT_EQ(log, (Log{"enter A", "leave A", "enter A", "leave A"}));
    PointAt(a); // the control under the pointer changes again
    EXPECT_EQ(log, (Log{"enter A", "leave A", "enter A", "leave A", "leave B", "enter A"}));
}

TEST_F(MyLabelTest, ClickAndTag)
{
    int clicks = 0;
    a->OnClick = [&](QObject* sender) { clicks += static_cast<TMyLabel*>(sender)->Tag(); };
    a->SetTag(12);
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 12);
    // A double click clicks once.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, a->geometry().topLeft() + QPoint(5, 5));
    EXPECT_EQ(clicks, 24);
}

TEST_F(MyLabelTest, ExceptionFromAHandlerGoesToTheSinkAndTheNextControlIsStillTold)
{
    a->OnMouseLeave = [](QObject*) { throw std::runtime_error("kaputt"); };
    PointAt(a);
    PointAt(b);
    EXPECT_EQ(errors, std::vector<std::string>{"kaputt"});
    EXPECT_EQ(log, (Log{"enter A", "enter B"}));
}

TEST_F(MyLabelTest, DeletedControlIsNeitherToldNorKept)
{
    PointAt(a);
    delete a;
    a = nullptr;
    PointAt(b);
    EXPECT_EQ(log, (Log{"enter A", "enter B"}));
}

} // namespace

} // namespace tirilo
