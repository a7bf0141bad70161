#include "ControlsFixture.h"
#include "base/Resources.h"
#include "controls/LumoMorphButton.h"
#include "controls/MorphBlend.h"
#include "controls/MyLabel.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageWriter>
#include <QPainter>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace tirilo {

namespace {

QImage Solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

// Top half one colour, bottom half another: shows a picture upside down.
QImage TwoTone(int w, int h, QColor top, QColor bottom)
{
    QImage img = Solid(w, h, bottom);
    QPainter(&img).fillRect(0, 0, w, h / 2, top);
    return img;
}

TPicture Bitmap(const QImage& img)
{
    TPicture p;
    p.SetBitmap(img);
    return p;
}

QByteArray Jpeg(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "jpeg").write(img);
    return bytes;
}

// Runs `step` once per morph step: a queued call that queues itself again is
// run once by every dispatch of pending events, i.e. once after every step.
class StepSampler {
public:
    explicit StepSampler(std::function<void(int)> step) : step_(std::move(step)) {}
    void Start()
    {
        running_ = true;
        Queue();
    }
    void Stop() { running_ = false; }
    int Steps() const { return count_; }

private:
    void Queue()
    {
        // Queued on a context of our own, so calls still pending when the
        // sampler goes are dropped with it.
        QMetaObject::invokeMethod(&context_, [this] {
            if (!running_)
                return;
            step_(count_++);
            Queue();
        }, Qt::QueuedConnection);
    }
    QObject context_;
    std::function<void(int)> step_;
    bool running_ = false;
    int count_ = 0;
};

class MorphButtonTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        button = new TLumoMorphButton(tracker.get(), window.get());
        button->move(20, 20);
    }

    // The two pictures of a songbook button: own size, first picture's size.
    void SongbookPictures(QImage one, QImage two)
    {
        button->SetStretchToFit(false);
        button->SetMorphPic1(Bitmap(one));
        button->SetMorphPic2(Bitmap(two));
    }

    QImage Face() const { return button->FaceBitmap().ToImage(); }
    QImage Target() const { return button->TargetBitmap().ToImage(); }

    TLumoMorphButton* button = nullptr;
    const QImage red = Solid(48, 48, QColor(220, 0, 0));
    const QImage blue = Solid(48, 48, QColor(0, 0, 200));
};

TEST_F(MorphButtonTest, NewButtonShowsTheDefaultPictureWithItsDefaults)
{
    EXPECT_EQ(button->MorphRate(), 250);
    EXPECT_EQ(button->MorphColor1(), clBlack);
    EXPECT_EQ(button->MorphColor2(), clWhite);
    EXPECT_TRUE(button->StretchToFit());
    EXPECT_TRUE(button->ProcessMsgs());
    EXPECT_EQ(button->size(), QSize(120, 50));
    QImage b1;
    ASSERT_TRUE(b1.loadFromData(LoadResource("B1")));
    EXPECT_EQ(b1.size(), QSize(120, 50));
    EXPECT_TRUE(SameImage(Face(), b1));
    EXPECT_EQ(button->cursor().hotSpot(), QPoint(5, 2));
    EXPECT_EQ(button->cursor().pixmap().size(), QSize(32, 32));
}

// At rest, morphing in, hovering, morphing back: every frame is the blend of
// the two renderings at the step's weight, and the face ends exactly on the
// first picture again.
TEST_F(MorphButtonTest, StateTableOfEnterAndLeave)
{
    SongbookPictures(TwoTone(48, 48, Qt::yellow, Qt::darkGreen), blue);
    button->SetMorphRate(40);
    Show();
    const TBitmap24 atRest = button->FaceBitmap();
    const TBitmap24 target = button->TargetBitmap();
    EXPECT_TRUE(SameImage(Face(), TwoTone(48, 48, Qt::yellow, Qt::darkGreen)));
    // What the screen shows is the face, the right way up.
    EXPECT_TRUE(SameImage(button->grab().toImage(), Face()));

    TBitmap24 expected = atRest;
    int wrongFrames = 0;
    StepSampler in([&](int k) {
        BlendPixels(atRest.Bits(), target.Bits(), expected.Bits(), 48, 48, MorphStepWeight(k, 40));
        wrongFrames += Face() != expected.ToImage();
        wrongFrames += button->Swapped();
    });
    in.Start();
    PointAt(button);
    in.Stop();
    EXPECT_EQ(in.Steps(), 41);
    EXPECT_EQ(wrongFrames, 0);
    // Hovering: the second picture stays, and an ordinary repaint shows it.
    EXPECT_TRUE(SameImage(Face(), blue));
    button->repaint();
    EXPECT_TRUE(SameImage(button->grab().toImage(), blue));

    // Morphing back blends from the second picture to the first, swapped.
    int notSwapped = 0;
    expected = target;
    StepSampler out([&](int k) {
        BlendPixels(target.Bits(), atRest.Bits(), expected.Bits(), 48, 48, MorphStepWeight(k, 40));
        wrongFrames += Face() != expected.ToImage();
        notSwapped += !button->Swapped();
        notSwapped += button->MorphPic1().Image() != blue;
    });
    out.Start();
    PointAway();
    out.Stop();
    EXPECT_EQ(out.Steps(), 41);
    EXPECT_EQ(wrongFrames, 0);
    EXPECT_EQ(notSwapped, 0);

    // At rest again, everything reads as before.
    EXPECT_FALSE(button->Swapped());
    EXPECT_EQ(0, std::memcmp(button->FaceBitmap().Bits(), atRest.Bits(), atRest.ByteCount()));
    EXPECT_EQ(button->MorphPic1().Image(), TwoTone(48, 48, Qt::yellow, Qt::darkGreen));
    EXPECT_EQ(button->MorphPic2().Image(), blue);
    EXPECT_EQ(button->MorphColor1(), clBlack);
    EXPECT_EQ(button->MorphColor2(), clWhite);
    EXPECT_FALSE(button->StretchToFit());
    EXPECT_EQ(button->size(), QSize(48, 48));
}

TEST_F(MorphButtonTest, RateOneMorphsInTwoSteps)
{
    SongbookPictures(red, blue);
    button->SetMorphRate(1);
    Show();
    std::vector<QImage> frames;
    StepSampler in([&](int) { frames.push_back(Face()); });
    in.Start();
    PointAt(button);
    in.Stop();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], red);
    EXPECT_EQ(frames[1], blue);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(MorphButtonTest, RateIsClampedAndWritingItRedrawsNothing)
{
    SongbookPictures(red, blue);
    Show();
    const QImage face = Face();
    PaintCounter counter;
    button->installEventFilter(&counter);
    const struct {
        int written, stored;
    } cases[] = {{0, 1}, {-7, 1}, {1, 1}, {32, 32}, {255, 255}, {256, 255}, {1000, 255}};
    for (const auto& c : cases) {
        button->SetMorphRate(c.written);
        QApplication::processEvents();
        EXPECT_EQ(button->MorphRate(), c.stored) << c.written;
    }
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(Face(), face);
    // The counter does see a redraw when one is asked for.
    button->update();
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

// While hovering the face shows the second picture; a writer that prepares
// brings the first picture back, one that does not leaves the second.
TEST_F(MorphButtonTest, WritersThatPrepareAndThoseThatDoNot)
{
    const struct {
        const char* name;
        std::function<void(TLumoMorphButton&)> write;
        bool prepares;
    } cases[] = {
        {"same colour 1", [](auto& b) { b.SetMorphColor1(clBlack); }, false},
        {"same colour 2", [](auto& b) { b.SetMorphColor2(clWhite); }, false},
        {"same stretch", [](auto& b) { b.SetStretchToFit(false); }, false},
        {"rate", [](auto& b) { b.SetMorphRate(3); }, false},
        {"process msgs", [](auto& b) { b.SetProcessMsgs(false); }, false},
        {"other colour 1", [](auto& b) { b.SetMorphColor1(0x123456); }, true},
        {"other colour 2", [](auto& b) { b.SetMorphColor2(0x123456); }, true},
        {"other stretch", [](auto& b) { b.SetStretchToFit(true); }, true},
        {"picture", [this](auto& b) { b.SetMorphPic1(Bitmap(red)); }, true},
        {"move", [](auto& b) { b.move(b.pos() + QPoint(3, 0)); }, true},
        {"resize", [](auto& b) { b.resize(60, 60); }, true},
    };
    SongbookPictures(red, blue);
    Show();
    for (const auto& c : cases) {
        button->SetMorphRate(2);
        button->MorphIn();
        ASSERT_EQ(Face(), blue) << c.name;
        c.write(*button);
        EXPECT_EQ(Face() == red, c.prepares) << c.name;
        EXPECT_EQ(button->size(), QSize(48, 48)) << c.name;
        button->SetStretchToFit(false);
        button->SetMorphColor1(clBlack);
        button->SetMorphColor2(clWhite);
    }
}

TEST_F(MorphButtonTest, OnlySecondPictureGivesItsSizeAndAPlainFace)
{
    button->SetMorphColor1(0x0000DD); // red in the low byte
    button->MorphPic1().Clear();
    button->SetMorphPic2(Bitmap(Solid(30, 20, Qt::green)));
    button->SetStretchToFit(false);
    EXPECT_EQ(button->size(), QSize(30, 20));
    EXPECT_EQ(Face(), Solid(30, 20, QColor(0xDD, 0, 0)));
    EXPECT_EQ(Target(), Solid(30, 20, Qt::green));
}

TEST_F(MorphButtonTest, NoPicturesMorphBetweenTheTwoColoursAtTheButtonsSize)
{
    button->MorphPic1().Clear();
    button->MorphPic2().Clear();
    button->SetStretchToFit(false);
    button->SetMorphRate(3);
    Show();
    EXPECT_EQ(button->size(), QSize(120, 50));
    EXPECT_EQ(Face(), Solid(120, 50, Qt::black));
    PointAt(button);
    EXPECT_EQ(Face(), Solid(120, 50, Qt::white));
    PointAway();
    EXPECT_EQ(Face(), Solid(120, 50, Qt::black));
}

// The cover page's buttons: a 162 x 49 second picture fitted into 162 x 48.
TEST_F(MorphButtonTest, SecondPictureIsFittedToTheFirstsSize)
{
    button->SetStretchToFit(false);
    button->MorphPic1().LoadJpeg(Jpeg(Solid(162, 48, Qt::white)));
    button->MorphPic2().LoadJpeg(Jpeg(Solid(162, 49, Qt::black)));
    EXPECT_EQ(button->MorphPic1().Kind(), TPicture::TKind::Jpeg);
    EXPECT_EQ(button->size(), QSize(162, 48));
    EXPECT_EQ(button->TargetBitmap().Width(), 162);
    EXPECT_EQ(button->TargetBitmap().Height(), 48);
    EXPECT_EQ(button->StartBitmap().Height(), 48);
}

TEST_F(MorphButtonTest, IconIsStretchedWithItsTransparentPartsInTheFillColour)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter(&pm).fillRect(0, 0, 8, 16, Qt::blue); // left half opaque
    TPicture icon;
    icon.SetIcon(QIcon(pm), QSize(16, 16));
    button->SetMorphColor2(0x00FF00); // green
    button->SetMorphPic2(icon);
    const QImage target = Target();
    ASSERT_EQ(target.size(), QSize(120, 50));
    EXPECT_EQ(target.pixelColor(10, 25), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(110, 25), QColor(Qt::green));
}

TEST_F(MorphButtonTest, BrokenJpegRaisesAndLeavesTheButtonAsItWas)
{
    SongbookPictures(red, blue);
    const QByteArray good = Jpeg(Solid(40, 40, Qt::gray));
    EXPECT_THROW(button->MorphPic1().LoadJpeg(good.left(good.size() / 2)), EJpegError);
    EXPECT_THROW(button->MorphPic2().LoadJpeg("no picture"), EJpegError);
    EXPECT_EQ(button->MorphPic1().Image(), red);
    EXPECT_EQ(button->size(), QSize(48, 48));
    EXPECT_EQ(Face(), red);
    EXPECT_EQ(Target(), blue);
}

// Play and pause take turns in one place: the hidden one is still told it was
// left, morphs back without drawing and ends at rest; the one shown gets the enter.
TEST_F(MorphButtonTest, HiddenButtonGetsItsLeaveAndTheOneShownInItsPlaceTheEnter)
{
    SongbookPictures(red, blue);
    auto* pause = new TLumoMorphButton(tracker.get(), window.get());
    pause->SetStretchToFit(false);
    pause->SetMorphPic1(Bitmap(Solid(48, 48, Qt::white)));
    pause->SetMorphPic2(Bitmap(Solid(48, 48, Qt::black)));
    pause->move(button->pos());
    pause->hide();
    button->SetMorphRate(5);
    pause->SetMorphRate(5);
    Show();
    PointAt(button);
    ASSERT_EQ(Face(), blue);

    button->hide();
    pause->show();
    bool buttonAtRestFirst = false;
    StepSampler watch([&](int) {
        if (!buttonAtRestFirst && pause->FaceBitmap().ToImage() != Solid(48, 48, Qt::white))
            buttonAtRestFirst = Face() == red && !button->Swapped();
    });
    watch.Start();
    tracker->CheckNow();
    watch.Stop();
    EXPECT_EQ(Face(), red);
    EXPECT_FALSE(button->Swapped());
    EXPECT_EQ(pause->FaceBitmap().ToImage(), Solid(48, 48, Qt::black));
    EXPECT_TRUE(buttonAtRestFirst);
}

// A label under the pointer while a button morphs in waits for the morph to
// end; then the button's morph back runs before the label's enter.
TEST_F(MorphButtonTest, NoEnterNestedInARunningMorph)
{
    SongbookPictures(red, blue);
    button->SetMorphRate(20);
    auto* label = new TMyLabel(tracker.get(), window.get());
    label->setGeometry(200, 20, 100, 30);
    bool morphRunning = false;
    label->OnMouseEnter = [&](QObject*) {
        log.push_back(morphRunning ? "enter during morph" : "enter");
        log.push_back(Face() == red && !button->Swapped() ? "button at rest" : "button not at rest");
    };
    Show();
    StepSampler moveOn([&](int k) {
        if (k == 3)
            QCursor::setPos(label->mapToGlobal(QPoint(5, 5)));
        QEventLoop loop; // an idle moment inside the morph
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        tracker->CheckNow();
    });
    moveOn.Start();
    morphRunning = true;
    PointAt(button);
    morphRunning = false;
    moveOn.Stop();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Face(), blue);
    tracker->CheckNow();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "button at rest"}));
}

TEST_F(MorphButtonTest, ClickRaisesOnClickWithTheButtonAsSender)
{
    QObject* clicked = nullptr;
    button->OnClick = [&](QObject* sender) { clicked = sender; };
    button->SetMorphRate(1);
    Show();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked, button);

    // A double click is one click: its second press (the double click, as the
    // platform delivers it) starts none, so a play button double-clicked does
    // not also click the pause button shown in its place.
    int clicks = 0;
    button->OnClick = [&](QObject*) { ++clicks; };
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, button->geometry().topLeft() + QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

} // namespace

} // namespace tirilo
