#include "LumoMorphButton.h"

#include "base/Resources.h"
#include "controls/MorphBlend.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>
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

TLumoMorphButton::TLumoMorphButton(THoverTracker* tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    InstallAccessibleControls();
    setFocusPolicy(Qt::TabFocus);
    setCursor(HandCursor());
    // Opaque: the face covers the whole rectangle, so nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    morphPic1_.LoadBitmapResource("B1");
    morphPic2_.LoadBitmapResource("B2");
    faceBitmap_.FillColor = morphColor1_;
    targetBitmap_.FillColor = morphColor2_;
    morphPic1_.OnChange = [this] { PictureChanged(); };
    morphPic2_.OnChange = [this] { PictureChanged(); };
    resize(120, 50);
    PrepareBitmaps();
    if (tracker_)
        tracker_->Add(this, this);
}

TLumoMorphButton::~TLumoMorphButton()
{
    if (tracker_)
        tracker_->Remove(this);
}

void TLumoMorphButton::SetMorphColor1(TColor value)
{
    if (value == morphColor1_)
        return;
    morphColor1_ = value;
    faceBitmap_.FillColor = value;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::SetMorphColor2(TColor value)
{
    if (value == morphColor2_)
        return;
    morphColor2_ = value;
    targetBitmap_.FillColor = value;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::SetMorphRate(int value)
{
    morphRate_ = std::clamp(value, 1, 255);
}

void TLumoMorphButton::SetStretchToFit(bool value)
{
    if (value == stretchToFit_)
        return;
    stretchToFit_ = value;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::SetHint(const std::string& hint)
{
    setToolTip(QString::fromStdString(hint));
}

void TLumoMorphButton::SetPixelRatio(double ratio)
{
    if (ratio <= 0 || ratio == pixelRatio_)
        return;
    pixelRatio_ = ratio;
    PrepareBitmaps();
    update();
}

int TLumoMorphButton::PixelWidth() const
{
    return static_cast<int>(std::lround(width() * pixelRatio_));
}

int TLumoMorphButton::PixelHeight() const
{
    return static_cast<int>(std::lround(height() * pixelRatio_));
}

QSize TLumoMorphButton::ButtonSize(QSize pictureSize) const
{
    if (pixelRatio_ == 1.0)
        return pictureSize;
    return {static_cast<int>(std::lround(pictureSize.width() / pixelRatio_)),
            static_cast<int>(std::lround(pictureSize.height() / pixelRatio_))};
}

void TLumoMorphButton::PictureChanged()
{
    if (swapped_)
        return;
    PrepareBitmaps();
    update();
}

void TLumoMorphButton::BoundsChanged()
{
    PrepareBitmaps();
    update();
}

// Fills first only where there is no picture; an icon goes through
// StretchIcon with the fill beneath it.
void TLumoMorphButton::RenderScaled(TBitmap24& bitmap, const TPicture& picture, TColor fill)
{
    bitmap.SetSize(PixelWidth(), PixelHeight());
    if (picture.Empty()) {
        bitmap.Fill();
        return;
    }
    if (picture.IsIcon()) {
        StretchIcon(picture, bitmap, fill, PixelWidth(), PixelHeight());
        return;
    }
    QPainter p;
    if (!bitmap.BeginPaint(p))
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    picture.StretchDraw(p, QRect(0, 0, PixelWidth(), PixelHeight()));
}

void TLumoMorphButton::RenderOwnSize(TBitmap24& bitmap, const TPicture& picture, bool fillFirst)
{
    bitmap.SetSize(PixelWidth(), PixelHeight());
    if (fillFirst)
        bitmap.Fill();
    QPainter p;
    if (bitmap.BeginPaint(p))
        picture.Draw(p, 0, 0);
}

void TLumoMorphButton::SwapPictures()
{
    const TPicture temp(morphPic1_);
    morphPic1_.Assign(morphPic2_);
    morphPic2_.Assign(temp);
}

void TLumoMorphButton::PrepareBitmaps()
{
    if (swapped_) {
        // The end of a morph back: put pictures, colours and sizing mode back.
        // The picture copies notify, but PictureChanged ignores them while
        // swapped_ is still set.
        std::swap(morphColor1_, morphColor2_);
        SwapPictures();
        faceBitmap_.FillColor = morphColor1_;
        targetBitmap_.FillColor = morphColor2_;
        swapped_ = false;
        stretchToFit_ = savedStretchToFit_;
    }
    const bool has1 = !morphPic1_.Empty(), has2 = !morphPic2_.Empty();
    if (stretchToFit_) {
        RenderScaled(faceBitmap_, morphPic1_, morphColor1_);
        RenderScaled(targetBitmap_, morphPic2_, morphColor2_);
    } else if (has2 && !has1) {
        // A real size change of a visible button prepares again from
        // resizeEvent, nested here; the nesting ends once the size is reached.
        resize(ButtonSize(morphPic2_.Size()));
        RenderOwnSize(targetBitmap_, morphPic2_, morphPic2_.IsIcon());
        faceBitmap_.SetSize(PixelWidth(), PixelHeight());
        faceBitmap_.Fill();
    } else if (has1 && !has2) {
        resize(ButtonSize(morphPic1_.Size()));
        RenderOwnSize(faceBitmap_, morphPic1_, morphPic1_.IsIcon());
        targetBitmap_.SetSize(PixelWidth(), PixelHeight());
        targetBitmap_.Fill();
    } else if (!has1 && !has2) {
        faceBitmap_.SetSize(PixelWidth(), PixelHeight());
        faceBitmap_.Fill();
        targetBitmap_.SetSize(PixelWidth(), PixelHeight());
        targetBitmap_.Fill();
    } else {
        // Both: the button takes the first picture's size and the second is
        // fitted into it.
        resize(ButtonSize(morphPic1_.Size()));
        RenderOwnSize(faceBitmap_, morphPic1_, morphPic1_.IsIcon());
        RenderScaled(targetBitmap_, morphPic2_, morphColor2_);
    }
    startBitmap_.SetSize(faceBitmap_.Width(), faceBitmap_.Height());
    update();
}

void TLumoMorphButton::RunSteps()
{
    startBitmap_.CopyFrom(faceBitmap_);
    const int rate = morphRate_;
    const QPointer<TLumoMorphButton> self(this);
    for (int k = 0; k <= rate; ++k) {
        // A handler run between two steps may have resized the button; the
        // preparation that followed gave all three bitmaps the same size.
        const int w = faceBitmap_.Width(), h = faceBitmap_.Height();
        if (startBitmap_.Width() == w && targetBitmap_.Width() == w && startBitmap_.Height() == h &&
            targetBitmap_.Height() == h)
            BlendPixels(startBitmap_.Bits(), targetBitmap_.Bits(), faceBitmap_.Bits(), w, h,
                        MorphStepWeight(k, rate));
        repaint();
        if (processMsgs_) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!self) // deleted by a handler between two steps
                return;
        }
    }
}

void TLumoMorphButton::MorphIn()
{
    PrepareBitmaps();
    RunSteps();
}

void TLumoMorphButton::MorphOut()
{
    // Stretching on: the preparations of the morph back never resize the button.
    savedStretchToFit_ = stretchToFit_;
    stretchToFit_ = true;
    faceBitmap_.FillColor = morphColor2_;
    targetBitmap_.FillColor = morphColor1_;
    std::swap(morphColor1_, morphColor2_);
    SwapPictures(); // each copy prepares, swapped_ being still false
    PrepareBitmaps();
    swapped_ = true;
    const QPointer<TLumoMorphButton> self(this);
    RunSteps();
    if (self)
        PrepareBitmaps(); // exchanges everything back and shows MorphPic1
}

void TLumoMorphButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // With more bitmap pixels than the button has, the face is drawn down to
    // exactly the button's rectangle (its size in bitmap pixels is rounded).
    if (pixelRatio_ != 1.0 && faceBitmap_.Width() > 0 && faceBitmap_.Height() > 0)
        p.scale(double(width()) / faceBitmap_.Width(), double(height()) / faceBitmap_.Height());
    faceBitmap_.DrawTo(p, 0, 0);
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
        pressed_ = true;
    event->accept();
}

void TLumoMorphButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}

void TLumoMorphButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

// Unless every press clicks, the second press of a double click is no click
// of its own: a double click clicks once, and does not also click whatever
// the first click put under the pointer.
void TLumoMorphButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (everyPressClicks_)
        return mousePressEvent(event);
    event->accept();
}

} // namespace tirilo
