#include "IntroCue.h"

#include "controls/Color.h"
#include "singalong/LyricEvents.h"
#include "singalong/LyricsDisplay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

constexpr uint8_t TimeSignatureType = 0x58;

class TCueDot : public QWidget {
public:
    TCueDot(QWidget* parent, const TLyricsDisplay& box) : QWidget(parent), box_(box)
    {
        setObjectName("IntroCue");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(TIntroCue::DotSize, TIntroCue::DotSize);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(box_.HighlightColor));
        p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
    }

private:
    const TLyricsDisplay& box_;
};

} // namespace

TIntroCue::TIntroCue(TLyricsDisplay& box) : box_(box), dot_(new TCueDot(&box, box)) {}

void TIntroCue::Prepare(const TMidiFile& midi)
{
    Hide();
    longIntro_ = false;
    double first = -1;
    int numerator = 4, denominatorPower = 2;
    bool metreFound = false;
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& event : track->Events) {
            if (!metreFound && event.Status == MetaStatus && event.Data1 == TimeSignatureType
                && event.Text.size() >= 2 && event.Text[0] > 0 && event.Text[1] < 6) {
                numerator = static_cast<unsigned char>(event.Text[0]);
                denominatorPower = event.Text[1];
                metreFound = true;
            }
            if (IsSyllable(event)) {
                if (first < 0 || event.Time < first)
                    first = event.Time;
                break; // later events of this track come later
            }
        }
    if (first < 0)
        return;
    const double noteTicks = midi.TicksPerQuarter() * 4.0 / (1 << denominatorPower);
    // Compound metres (6/8, 9/8, 12/8) are felt in dotted beats.
    const bool compound = numerator > 3 && numerator % 3 == 0 && denominatorPower >= 3;
    beatTicks_ = compound ? 3 * noteTicks : noteTicks;
    barTicks_ = numerator * noteTicks;
    firstTick_ = first;
    longIntro_ = first * midi.MicrosecondsPerTick() / 1000.0 > LongIntroMs && beatTicks_ > 0;
}

void TIntroCue::Update(double tickPosition)
{
    const double remaining = firstTick_ - tickPosition;
    // On for the first half of each beat of the last bar.
    const bool on = longIntro_ && remaining > 0 && remaining < barTicks_
        && std::fmod(remaining, beatTicks_) > beatTicks_ / 2;
    if (!on) {
        Hide();
        return;
    }
    if (!dot_ || !dot_->isHidden())
        return;
    const std::string& line = box_.LyricLines.empty() ? std::string() : box_.LyricLines.front();
    const int textLeft = box_.CentredLeft(box_.TextWidth(line));
    // Centred on the first row's letters (24 pixels high in a 28-pixel row).
    dot_->move(std::max(0, textLeft - DotGap - DotSize), (TLyricsDisplay::SecondRowTop - DotSize) / 2);
    dot_->show();
}

void TIntroCue::Hide()
{
    if (dot_ && !dot_->isHidden())
        dot_->hide();
}

bool TIntroCue::Shown() const
{
    return dot_ && !dot_->isHidden();
}

} // namespace tirilo
