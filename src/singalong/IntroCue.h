#pragma once
// Some songs play a long intro before the first syllable, and children do
// not know when to start singing. During the last bar before the first
// syllable of an intro longer than LongIntroMs, a dot in the highlight colour
// blinks on every beat just left of the first row's text, where the
// highlight is about to begin; it goes at the first syllable.
#include "midi/MidiFile.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace tirilo {

class TLyricsDisplay;

class TIntroCue {
public:
    static constexpr double LongIntroMs = 2000;
    static constexpr int DotSize = 10; // pixels across
    static constexpr int DotGap = 8;   // pixels between the dot and the text

    // The dot is a child of `box`, hidden until Update shows it.
    explicit TIntroCue(TLyricsDisplay& box);

    // Finds the loaded melody's first syllable and its beat and bar (from
    // the first time signature, 4/4 without one) at the tempo now set.
    void Prepare(const TMidiFile& midi);
    // Shows or hides the dot for a song position of the audible pass (ticks).
    void Update(double tickPosition);
    // The first syllable has come, or the song halted.
    void Hide();
    bool Shown() const;
    // The dot, for tests.
    QWidget* Dot() const { return dot_; }

private:
    TLyricsDisplay& box_;
    QPointer<QWidget> dot_;
    bool longIntro_ = false;
    double firstTick_ = 0;
    double beatTicks_ = 1;
    double barTicks_ = 1;
};

} // namespace tirilo
