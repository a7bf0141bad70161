#pragma once
// Syllables of the audible pass held back until their notes are heard: the
// notes reach the ear the output's delay after they were due (the
// synthesizer's lead and the sound server's buffer, some 50 ms), so each
// syllable is shown when the song's position has passed its own tick by
// that delay. Holds a fixed number of syllables and allocates nothing once
// their texts have been as long before.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tirilo {

class TSyllableDelay {
public:
    // Syllables waiting at most; one more shows the earliest at once.
    static constexpr std::size_t Capacity = 32;

    // Keeps `text`, due at `tick`, to be shown once the position reaches
    // `showTick`; `show` gets the earliest when the store is full.
    template <class Show> void Hold(double showTick, const std::string& text, Show&& show);
    // Hands every syllable whose show tick is at or before `position` to
    // `show`, earliest first.
    template <class Show> void Release(double position, Show&& show);
    // Hands every syllable to `show` now.
    template <class Show> void ReleaseAll(Show&& show) { Release(1e300, show); }
    void Clear() { count_ = 0; }
    std::size_t Waiting() const { return count_; }

private:
    struct TEntry {
        double ShowTick = 0;
        std::string Text;
    };
    std::array<TEntry, Capacity> ring_;
    std::size_t first_ = 0, count_ = 0;
};

template <class Show> void TSyllableDelay::Hold(double showTick, const std::string& text, Show&& show)
{
    if (count_ == Capacity) {
        show(ring_[first_].Text);
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    TEntry& e = ring_[(first_ + count_) % Capacity];
    e.ShowTick = showTick;
    e.Text.assign(text);
    ++count_;
}

template <class Show> void TSyllableDelay::Release(double position, Show&& show)
{
    while (count_ > 0 && ring_[first_].ShowTick <= position) {
        // Taken off before it is shown: `show` may raise.
        TEntry& e = ring_[first_];
        first_ = (first_ + 1) % Capacity;
        --count_;
        show(e.Text);
    }
}

} // namespace tirilo
