#pragma once
// Some songs play a long intro before the first syllable, and children do
// not know when to start singing. During the last bar before the first
// syllable of an intro longer than LongIntroMs, that syllable blinks in the
// highlight colour on every beat, where the highlight is about to begin;
// the cue goes at the first syllable, which then lights up for good.
#include "midi/MidiFile.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

namespace tirilo {

class TLyricsDisplay;

class TIntroCue {
public:
    static constexpr double LongIntroMs = 2000;

    // The cue is a child of `box` over its first row, hidden until Update
    // shows it.
    explicit TIntroCue(TLyricsDisplay& box);

    // Finds the loaded melody's first syllable and its beat and bar (from
    // the first time signature, 4/4 without one) at the tempo now set.
    void Prepare(const TMidiFile& midi);
    // Shows or hides the cue for a song position of the audible pass (ticks).
    void Update(double tickPosition);
    // The first syllable has come, or the song halted.
    void Hide();
    bool Shown() const;
    // The cue's widget, the syllable it shows (Windows-1252) and where
    // (pixels from the box's left), for tests.
    QWidget* Widget() const { return cue_; }
    const std::string& Syllable() const { return syllable_; }
    int Left() const { return left_; }

private:
    TLyricsDisplay& box_;
    QPointer<QWidget> cue_;
    std::string syllable_;
    int left_ = 0;
    bool longIntro_ = false;
    double firstTick_ = 0;
    double beatTicks_ = 1;
    double barTicks_ = 1;
};

} // namespace tirilo
