#include "IntroCue.h"

#include "base/Cp1252.h"
#include "controls/Color.h"
#include "singalong/LyricEvents.h"
#include "singalong/LyricsDisplay.h"

#include <QPainter>

#include <cmath>

namespace tirilo {

namespace {

constexpr uint8_t TimeSignatureType = 0x58;

// The first syllable drawn in the highlight colour exactly over its place
// in the first row, as the display draws a sung syllable.
class TCueSyllable : public QWidget {
public:
    TCueSyllable(TLyricsDisplay& box, const TIntroCue& cue) : QWidget(&box), box_(box), cue_(cue)
    {
        setObjectName("IntroCue");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, TLyricsDisplay::BoxWidth, TLyricsDisplay::SecondRowTop);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont font = LyricsFont();
        p.setFont(font);
        p.setPen(ToQColor(box_.HighlightColor));
        p.drawText(cue_.Left(), QFontMetrics(font).ascent(), QString::fromStdString(Cp1252ToUtf8(cue_.Syllable())));
    }

private:
    const TLyricsDisplay& box_;
    const TIntroCue& cue_;
};

} // namespace

TIntroCue::TIntroCue(TLyricsDisplay& box) : box_(box), cue_(new TCueSyllable(box, *this)) {}

void TIntroCue::Prepare(const TMidiFile& midi)
{
    Hide();
    longIntro_ = false;
    syllable_.clear();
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
                if (first < 0 || event.Time < first) {
                    first = event.Time;
                    syllable_ = event.Text;
                }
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
    if (!cue_ || !cue_->isHidden())
        return;
    // The first row's line starts with the first syllable.
    left_ = box_.LyricLines.empty() ? 0 : box_.CentredLeft(box_.TextWidth(box_.LyricLines.front()));
    cue_->show();
}

void TIntroCue::Hide()
{
    if (cue_ && !cue_->isHidden())
        cue_->hide();
}

bool TIntroCue::Shown() const
{
    return cue_ && !cue_->isHidden();
}

} // namespace tirilo
