#pragma once
// A picture button that fades from its first picture into its second while
// the pointer is on it, and back when the pointer leaves.
//
// The face bitmap is what the button shows; a morph blends from a copy of
// the face (the start bitmap) towards the target bitmap step by step,
// repainting after every step. A morph back exchanges the two pictures and
// colours (swapped_) so that the same forward blend runs, and the next
// preparation exchanges them back.
#include "base/Errors.h"
#include "controls/Accessible.h"
#include "controls/Bitmap24.h"
#include "controls/Color.h"
#include "controls/HoverTracker.h"
#include "controls/NotifyEvent.h"
#include "controls/Picture.h"

#include <QPointer>
#include <QWidget>
#include <string>

namespace tirilo {

// Scales an icon into (0, 0, width, height) of `bitmap`, its transparent
// parts in `fillColor` (an icon is drawn at its own size only otherwise).
void StretchIcon(const TPicture& icon, TBitmap24& bitmap, TColor fillColor, int width, int height);

// To a screen reader a push button (see Accessible.h); the keyboard can focus
// it, a click does not.
class TLumoMorphButton : public QWidget, public IHoverTarget, public IAccessibleControl {
    Q_OBJECT
public:
    // Loads the default pictures "B1", "B2" and the hand cursor "CUR" from
    // the program's resources. `tracker` may be null: the button then never
    // morphs by itself.
    explicit TLumoMorphButton(THoverTracker* tracker, QWidget* parent = nullptr);
    ~TLumoMorphButton() override;

    // The pictures; changing their content prepares the bitmaps again.
    TPicture& MorphPic1() { return morphPic1_; }
    TPicture& MorphPic2() { return morphPic2_; }
    void SetMorphPic1(const TPicture& picture) { morphPic1_.Assign(picture); }
    void SetMorphPic2(const TPicture& picture) { morphPic2_.Assign(picture); }

    TColor MorphColor1() const { return morphColor1_; }
    TColor MorphColor2() const { return morphColor2_; }
    void SetMorphColor1(TColor value);
    void SetMorphColor2(TColor value);
    // Steps after the first; written values are clamped to 1..255.
    int MorphRate() const { return morphRate_; }
    void SetMorphRate(int value);
    bool StretchToFit() const { return stretchToFit_; }
    void SetStretchToFit(bool value);
    bool ProcessMsgs() const { return processMsgs_; }
    void SetProcessMsgs(bool value) { processMsgs_ = value; }

    TNotifyEvent OnClick;
    // The second press of a double click clicks as well: for buttons whose
    // clicks each change a state (play and pause), so that fast clicks count
    // as slow ones would. Off by default.
    bool EveryPressClicks() const { return everyPressClicks_; }
    void SetEveryPressClicks(bool value) { everyPressClicks_ = value; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    // Shown as a tool tip.
    void SetHint(const std::string& hint);

    // Bitmap pixels to a pixel of the button (the screen's device pixel
    // ratio): the pictures and bitmaps are that much larger than the button,
    // so it stays sharp on a screen of high density. 1 by default.
    double PixelRatio() const { return pixelRatio_; }
    void SetPixelRatio(double ratio);

    // Renders both pictures into the face and target bitmaps.
    void PrepareBitmaps();
    void MorphIn();
    void MorphOut();

    void MouseEnterNotify() override { MorphIn(); }
    void MouseLeaveNotify() override { MorphOut(); }

    TAccessibleTraits& Accessible() override { return accessible_; }
    void Press() override
    {
        if (OnClick)
            OnClick(this);
    }

    const TBitmap24& FaceBitmap() const { return faceBitmap_; }
    const TBitmap24& TargetBitmap() const { return targetBitmap_; }
    const TBitmap24& StartBitmap() const { return startBitmap_; }
    bool Swapped() const { return swapped_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PictureChanged();
    void BoundsChanged();
    void RenderScaled(TBitmap24& bitmap, const TPicture& picture, TColor fill);
    void RenderOwnSize(TBitmap24& bitmap, const TPicture& picture, bool fillFirst);
    void SwapPictures();
    // The button's size in bitmap pixels, and a picture's size as the button's.
    int PixelWidth() const;
    int PixelHeight() const;
    QSize ButtonSize(QSize pictureSize) const;
    void RunSteps();

    QPointer<THoverTracker> tracker_;
    TBitmap24 faceBitmap_;
    TBitmap24 targetBitmap_;
    TBitmap24 startBitmap_;
    TPicture morphPic1_;
    TPicture morphPic2_;
    TColor morphColor1_ = clBlack;
    TColor morphColor2_ = clWhite;
    int morphRate_ = 250;
    bool stretchToFit_ = true;
    bool processMsgs_ = true;
    bool swapped_ = false;
    bool savedStretchToFit_ = true;
    int tag_ = 0;
    double pixelRatio_ = 1.0;
    bool pressed_ = false;
    bool everyPressClicks_ = false;
    TAccessibleTraits accessible_;
};

} // namespace tirilo
