#include "LumoMorphButton.h"

#include "controls/MorphBlend.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <utility>

namespace tirilo {

namespace {

// The hand cursor of every button: "CUR", hot spot at the finger tip.
QCursor HandCursor()
{
    QPixmap pixmap;
    if (!pixmap.loadFromData(LoadResource("CUR")))
        throw EInOutError("Cursor-Ressource CUR ist ungültig");
    return QCursor(pixmap, 5, 2);
}

} // namespace

void StretchIcon(const TPicture& icon, TBitmap24& bitmap, TColor fillColor, int width, int height)
{
    QImage temp(icon.Size(), QImage::Format_RGB888);
    if (temp.isNull())
        return;
    temp.fill(ToQColor(fillColor));
    {
        QPainter p(&temp);
        icon.Draw(p, 0, 0);
    }
    QPainter p;
    if (!bitmap.BeginPaint(p))
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, width, height), temp);
}

TLumoMorphButton::TLumoMorphButton(THoverTracker* tracker, QWidget* parent) : QWidget(parent), FTracker(tracker)
{
    setCursor(HandCursor());
    // Opaque: the face covers the whole rectangle, so nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    FMorphPic1.LoadBitmapResource("B1");
    FMorphPic2.LoadBitmapResource("B2");
    FFaceBitmap.FillColor = FMorphColor1;
    FTargetBitmap.FillColor = FMorphColor2;
    FMorphPic1.OnChange = [this] { PictureChanged(); };
    FMorphPic2.OnChange = [this] { PictureChanged(); };
    resize(120, 50);
    PrepareBitmaps();
    if (FTracker)
        FTracker->Add(this, this);
}

TLumoMorphButton::~TLumoMorphButton()
{
    if (FTracker)
        FTracker->Remove(this);
}

void TLumoMorphButton::SetMorphColor1(TColor value)
{
    if (value == FMorphColor1)
        return;
    FMorphColor1 = value;
    FFaceBitmap.FillColor = value;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::SetMorphColor2(TColor value)
{
    if (value == FMorphColor2)
        return;
    FMorphColor2 = value;
    FTargetBitmap.FillColor = value;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::SetMorphRate(int value)
{
    FMorphRate = std::clamp(value, 1, 255);
}

void TLumoMorphButton::SetStretchToFit(bool value)
{
    if (value == FStretchToFit)
        return;
    FStretchToFit = value;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::SetHint(const std::string& hint)
{
    setToolTip(QString::fromStdString(hint));
}

void TLumoMorphButton::PictureChanged()
{
    if (FSwapped)
        return;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::BoundsChanged()
{
    PrepareBitmaps();
    update();
}

// Fills first only where the picture leaves parts uncovered: no picture, or a
// metafile; an icon goes through StretchIcon with the fill beneath it.
void TLumoMorphButton::RenderScaled(TBitmap24& bitmap, const TPicture& picture, TColor fill)
{
    bitmap.SetSize(width(), height());
    if (picture.Empty()) {
        bitmap.Fill();
        return;
    }
    if (picture.IsMetafile())
        bitmap.Fill();
    if (picture.IsIcon()) {
        StretchIcon(picture, bitmap, fill, width(), height());
        return;
    }
    QPainter p;
    if (!bitmap.BeginPaint(p))
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    picture.StretchDraw(p, QRect(0, 0, width(), height()));
}

void TLumoMorphButton::RenderOwnSize(TBitmap24& bitmap, const TPicture& picture, bool fillFirst)
{
    bitmap.SetSize(width(), height());
    if (fillFirst)
        bitmap.Fill();
    QPainter p;
    if (bitmap.BeginPaint(p))
        picture.Draw(p, 0, 0);
}

void TLumoMorphButton::SwapPictures()
{
    const TPicture temp(FMorphPic1);
    FMorphPic1.Assign(FMorphPic2);
    FMorphPic2.Assign(temp);
}

void TLumoMorphButton::PrepareBitmaps()
{
    if (FSwapped) {
        // The end of a morph back: put pictures, colours and sizing mode back.
        // The picture copies notify, but PictureChanged ignores them while
        // FSwapped is still set.
        std::swap(FMorphColor1, FMorphColor2);
        SwapPictures();
        FFaceBitmap.FillColor = FMorphColor1;
        FTargetBitmap.FillColor = FMorphColor2;
        FSwapped = false;
        FStretchToFit = FSavedStretchToFit;
    }
    const bool has1 = !FMorphPic1.Empty(), has2 = !FMorphPic2.Empty();
    if (FStretchToFit) {
        RenderScaled(FFaceBitmap, FMorphPic1, FMorphColor1);
        RenderScaled(FTargetBitmap, FMorphPic2, FMorphColor2);
    } else if (has2 && !has1) {
        // A real size change of a visible button prepares again from
        // resizeEvent, nested here; the nesting ends once the size is reached.
        resize(FMorphPic2.Size());
        RenderOwnSize(FTargetBitmap, FMorphPic2, FMorphPic2.IsMetafile() || FMorphPic2.IsIcon());
        FFaceBitmap.SetSize(width(), height());
        FFaceBitmap.Fill();
    } else if (has1 && !has2) {
        resize(FMorphPic1.Size());
        RenderOwnSize(FFaceBitmap, FMorphPic1, FMorphPic1.IsMetafile() || FMorphPic1.IsIcon());
        FTargetBitmap.SetSize(width(), height());
        FTargetBitmap.Fill();
    } else if (!has1 && !has2) {
        FFaceBitmap.SetSize(width(), height());
        FFaceBitmap.Fill();
        FTargetBitmap.SetSize(width(), height());
        FTargetBitmap.Fill();
    } else {
        // Both: the button takes the first picture's size and the second is
        // fitted into it.
        resize(FMorphPic1.Size());
        RenderOwnSize(FFaceBitmap, FMorphPic1, FMorphPic1.IsMetafile() || FMorphPic1.IsIcon());
        RenderScaled(FTargetBitmap, FMorphPic2, FMorphColor2);
    }
    FStartBitmap.SetSize(FFaceBitmap.Width(), FFaceBitmap.Height());
    update();
}

void TLumoMorphButton::RunSteps()
{
    FStartBitmap.CopyFrom(FFaceBitmap);
    const int rate = FMorphRate;
    const QPointer<TLumoMorphButton> self(this);
    for (int k = 0; k <= rate; ++k) {
        // A handler run between two steps may have resized the button; the
        // preparation that followed gave all three bitmaps the same size.
        const int w = FFaceBitmap.Width(), h = FFaceBitmap.Height();
        if (FStartBitmap.Width() == w && FTargetBitmap.Width() == w && FStartBitmap.Height() == h &&
            FTargetBitmap.Height() == h)
            BlendPixels(FStartBitmap.Bits(), FTargetBitmap.Bits(), FFaceBitmap.Bits(), w, h,
                        MorphStepWeight(k, rate));
        repaint();
        if (FProcessMsgs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!self) // deleted by a handler between two steps
                return;
        }
    }
}

void TLumoMorphButton::MorphIn()
{
    PrepareBitmaps();
    if (FMorphRate < 1)
        throw EMorphButton("BlendRate must be between 0 and 256");
    RunSteps();
}

void TLumoMorphButton::MorphOut()
{
    // Stretching on: the preparations of the morph back never resize the button.
    FSavedStretchToFit = FStretchToFit;
    FStretchToFit = true;
    FFaceBitmap.FillColor = FMorphColor2;
    FTargetBitmap.FillColor = FMorphColor1;
    std::swap(FMorphColor1, FMorphColor2);
    SwapPictures(); // each copy prepares, FSwapped being still false
    PrepareBitmaps();
    FSwapped = true;
    const QPointer<TLumoMorphButton> self(this);
    RunSteps();
    if (self)
        PrepareBitmaps(); // exchanges everything back and shows MorphPic1
}

void TLumoMorphButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FFaceBitmap.DrawTo(p, 0, 0);
}

void TLumoMorphButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    BoundsChanged();
}

void TLumoMorphButton::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    BoundsChanged();
}

// No mouse events of its own beyond the click.
void TLumoMorphButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    event->accept();
}

void TLumoMorphButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !FPressed)
        return;
    FPressed = false;
    if (rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}

void TLumoMorphButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

// The second press of a double click is no click of its own: a double click
// clicks once, and does not also click whatever the first click put under
// the pointer (play and pause share one place).
void TLumoMorphButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace tirilo
