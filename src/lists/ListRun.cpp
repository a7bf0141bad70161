/*
 * Steps through a list of songs as a small state machine, driven by the caller's keys, the report
 * that a song has ended and the pause timer. A song's end starts the timer, whose tick opens the
 * next song or moves on to waiting. Meanwhile index_ stays on the song just sung, so the next one
 * is index_ + 1. The phase is set before a callback runs, so its handler already sees the new
 * state.
 */
#include "ListRun.h"

#include "system/IntervalTimer.h"

namespace tirilo {

TListRun::TListRun(IIntervalTimer& pause) : pause_(pause)
{
    // The handler captures this, so the destructor has to take it off the borrowed timer.
    pause_.OnTimer = [this] { PauseOver(); };
}

TListRun::~TListRun()
{
    pause_.SetEnabled(false);
    pause_.OnTimer = nullptr;
}

const TListSong* TListRun::Current() const
{
    return phase_ == TListPhase::Idle || index_ >= songs_.size() ? nullptr : &songs_[index_];
}

void TListRun::Start(std::vector<TListSong> songs, bool waitsForNext)
{
    songs_ = std::move(songs);
    waitsForNext_ = waitsForNext;
    if (songs_.empty()) {
        End();
        return;
    }
    Open(0);
}

void TListRun::Open(std::size_t index)
{
    pause_.SetEnabled(false);
    index_ = index;
    phase_ = TListPhase::Singing;
    if (OnSong)
        OnSong(songs_[index_], index_);
}

void TListRun::SongEnded()
{
    if (phase_ != TListPhase::Singing)
        return;
    if (index_ + 1 >= songs_.size()) {
        End();
        return;
    }
    phase_ = TListPhase::Pause;
    pause_.SetInterval(PauseMs);
    pause_.SetEnabled(true);
    if (OnPause)
        OnPause(songs_[index_ + 1]);
}

void TListRun::PauseOver()
{
    // The timer is not switched off on the way to Waiting; a further tick ends here.
    if (phase_ != TListPhase::Pause)
        return;
    if (!waitsForNext_) {
        Open(index_ + 1);
        return;
    }
    phase_ = TListPhase::Waiting;
    if (OnWaiting)
        OnWaiting(songs_[index_ + 1]);
}

void TListRun::Next()
{
    if (phase_ == TListPhase::Idle)
        return;
    if (index_ + 1 >= songs_.size())
        End();
    else
        Open(index_ + 1);
}

void TListRun::Previous()
{
    if (phase_ == TListPhase::Idle)
        return;
    // From a pause or a wait, "the one before" is the song just sung.
    const bool between = phase_ != TListPhase::Singing;
    // While song 2 is sung this opens 1; in the pause after it, 2 again.
    Open(between || index_ == 0 ? index_ : index_ - 1);
}

void TListRun::Continue()
{
    if (phase_ == TListPhase::Waiting || phase_ == TListPhase::Pause)
        Open(index_ + 1);
}

void TListRun::Stop()
{
    pause_.SetEnabled(false);
    phase_ = TListPhase::Idle;
}

void TListRun::End()
{
    pause_.SetEnabled(false);
    phase_ = TListPhase::Idle;
    if (OnEnded)
        OnEnded();
}

} // namespace tirilo
