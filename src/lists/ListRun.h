#pragma once
// A song list sung in a row: each song's page and picture, the song sung as
// usual, a calm pause that shows the next song's title and preview, then
// the next song, starting by itself or waiting for a click or a remote key
// (the list's choice). Page Down goes to the next song of the list and
// Page Up to the one before, at any moment.
#include "lists/SongLists.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace tirilo {

class IIntervalTimer;

enum class TListPhase {
    Idle,    // not started, or ended
    Singing, // a song's page is shown; the song plays or is about to
    Pause,   // between two songs, the next one shown
    Waiting, // the pause is over; the next song waits for a key
};

class TListRun {
public:
    // The pause between two songs, milliseconds: long enough to read the
    // next title aloud and for the children to settle.
    static constexpr int PauseMs = 6000;

    TListRun(IIntervalTimer& pause);
    ~TListRun();

    // Opens the first song and starts it. An empty list ends at once.
    void Start(std::vector<TListSong> songs, bool waitsForNext);
    // The current song has been sung to its end (once more included).
    void SongEnded();
    // Page Down: the next song, started now (from a pause too); after the
    // last song the list ends.
    void Next();
    // Page Up: the song before, started now; the first song starts again.
    void Previous();
    // A click or a key that means "go on" while waiting: the next song.
    void Continue();
    // Back to the contents page: the list ends without a word.
    void Stop();

    TListPhase Phase() const { return phase_; }
    std::size_t Index() const { return index_; }
    std::size_t Count() const { return songs_.size(); }
    const TListSong* Current() const;

    // Open `song`'s page; `index` counts from 0. The song starts as soon as it is ready.
    std::function<void(const TListSong& song, std::size_t index)> OnSong;
    // Show the pause before `next`.
    std::function<void(const TListSong& next)> OnPause;
    // The pause is over and `next` waits for a key.
    std::function<void(const TListSong& next)> OnWaiting;
    // The last song has ended, or the list was left by Next after it.
    std::function<void()> OnEnded;

private:
    void Open(std::size_t index);
    void PauseOver();
    void End();

    IIntervalTimer& pause_;
    std::vector<TListSong> songs_;
    bool waitsForNext_ = false;
    std::size_t index_ = 0;
    TListPhase phase_ = TListPhase::Idle;
};

} // namespace tirilo
