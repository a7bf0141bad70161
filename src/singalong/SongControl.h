#pragma once
// The song playback control: runs a song from the click on its title to the
// return to the contents page. It shows the song page and picture, writes
// the melody to a private temporary file and loads it, and runs it twice: a
// silent pass that collects the lyric lines, then on play the audible pass
// that sends the notes to the device and moves the lyrics highlight, with a
// 2-second pause after every verse (where the song has verse pauses). After the audible pass
// the device is silenced and the silent pass runs again.
//
// The silent pass runs at the next turn of the event loop after it is
// asked for (song start, stop, end of the audible pass): until then the
// control is collecting, the window gets to show what the start changed,
// and a press of play is remembered.
#include "midi/MidiFile.h"
#include "base/PostedReceiver.h"
#include "library/Song.h"
#include "singalong/IntroCue.h"
#include "singalong/LyricLineBuilder.h"
#include "singalong/PlaybackFilter.h"
#include "singalong/SyllableDelay.h"

#include <QByteArray>
#include <QImage>

#include <exception>

#include <functional>
#include <string>

namespace tirilo {

class IIntervalTimer;
class TLyricsDisplay;
class TMidiOutput;
class TPrivateTempDir;

// The song page and the rest of the window as the control needs them.
class ISongPage {
public:
    virtual ~ISongPage() = default;
    // Lets the pending window messages be handled.
    virtual void ProcessMessages() = 0;
    // Hides the contents page and shows the song page, or the other way round.
    virtual void ShowSongPage() = 0;
    virtual void ShowContentsPage() = 0;
    virtual void SetSongPicture(const QImage& picture) = 0;
    // Exactly one of play and pause is visible.
    virtual void ShowPlayButton(bool play) = 0;
    virtual bool PlayButtonVisible() const = 0;
    // An open of the output device was asked for since its last close.
    virtual bool DeviceOpen() const = 0;
};

struct TSongServices {
    TMidiFile& MidiFile1;
    TMidiOutput& MidiOutput1;
    IIntervalTimer& pause; // the verse pause
    TPrivateTempDir& TempDir;
    TLyricsDisplay& PaintBox1;
    ISongPage& Page;
};

// Steps of a song, told to OnStep (the developer tool follows a song so).
enum class TSongStep {
    Ready,      // the silent pass has ended and the first lines are drawn
    Syllable,   // a syllable has been highlighted
    VersePause, // a verse marker started the verse pause
    VerseEnd,   // the verse pause has ended and the next verse is drawn
    End,        // the audible pass has ended
};

// Where the song stands. The clock runs while singing (and in the verse
// pause, which holds the lyrics, not the melody) and, in virtual time, for
// the silent pass; it is halted in every other state.
enum class TSongState {
    Idle,               // no song started, or its start failed
    Collecting,         // the silent pass is due
    CollectingToPlay,   // ... and play was pressed meanwhile: sings once ready
    CollectingToRepeat, // ... after a round with once-more: the pause, then singing
    Ready,              // the first lines drawn, the melody at its start
    Singing,            // the audible pass runs
    VersePause,         // singing, the lyrics held for the verse pause
    Paused,             // halted where pause stopped it
    PausedInVersePause, // ... in a verse pause, which starts again at play
    RepeatPause,        // once-more: the pause before the song starts again
    Away,               // back on the contents page; the song stays loaded
};

// A flag of the song that is only a view of its state: read as a bool.
class TSongStateView {
public:
    TSongStateView(const TSongState& state, bool (*holds)(TSongState)) : state_(state), holds_(holds) {}
    operator bool() const { return holds_(state_); }

private:
    const TSongState& state_;
    bool (*holds_)(TSongState);
};

class TSongControl {
public:
    static constexpr int VersePauseMs = 2000;
    static constexpr const char* SongFileName = "elbm";
    // A held syllable shows at the clock tick nearest to its time: up to
    // this many milliseconds early (half the clock's period).
    static constexpr double HeardSlackMs = 5;

    explicit TSongControl(TSongServices services);
    // Halts the clock and silences the device.
    ~TSongControl();
    TSongControl(const TSongControl&) = delete;
    TSongControl& operator=(const TSongControl&) = delete;

    // A click on the title of `song`: its picture, its melody (read now).
    void Liedstart(const TSong& song);
    void midievent(PMidiEvent event);
    void updateevent();
    void midiplay();
    void midistop();
    void zurueckinhalt();
    void zwischenstrofe();
    void AllNotesOff();
    // The window closes: the clock halts, the verse pause ends and the
    // device is silenced before anything is torn down.
    void Shutdown();

    // The song started last, and its number when it is a built-in song (else 0).
    TSong Current;
    int SongNumber = 0;
    std::string SongFile;
    int SongBpm = 0;

private:
    // Declared before its views, which refer to it.
    TSongState state_ = TSongState::Idle;

public:
    TSongState State() const { return state_; }
    // False during the silent pass, true from its end on (the audible pass
    // and the waiting for play before it).
    const TSongStateView AudiblePass{state_, IsAudible};
    // The next press of play starts the melody from its beginning.
    const TSongStateView RewindOnPlay{state_, RewindsOnPlay};
    // Pause stopped a running verse pause; the next press of play starts it again.
    const TSongStateView VersePauseHeld{state_,
                                        [](TSongState s) { return s == TSongState::PausedInVersePause; }};

    // A song has been started and its silent pass begun; false before the
    // first song and after a failed start (play and stop do nothing then,
    // and after back until the next start).
    bool SongStarted() const { return state_ != TSongState::Idle; }
    // The silent pass is due.
    bool Collecting() const { return IsCollecting(state_); }
    // Play was pressed while collecting; the song starts once it is ready.
    bool PlayRequested() const
    {
        return state_ == TSongState::CollectingToPlay || state_ == TSongState::CollectingToRepeat;
    }

    TLyricLineBuilder& Builder() { return builder_; }

    // Key, tempo, melody and once-more of the songs that follow and of the
    // song playing: a change applies from the next note on, the position
    // stays. Switching once-more off also ends a wait for the next round.
    void SetPlayback(const TPlaybackSettings& settings);
    const TPlaybackSettings& Playback() const { return filter_.Settings(); }
    // The device's delay to the ear has changed: while singing, the next
    // syllables wait for the new one.
    void OutputDelayChanged();
    // Milliseconds each syllable of the stretch singing waits for its note.
    double OutputDelayMs() const { return outputDelayMs_; }
    const TPlaybackFilter& Filter() const { return filter_; }
    // The song has ended with once-more on and starts again after a verse pause.
    bool WaitingToRepeat() const
    {
        return state_ == TSongState::RepeatPause || state_ == TSongState::CollectingToRepeat;
    }
    // The blinking dot before the first syllable of a long intro.
    const TIntroCue& IntroCue() const { return intro_; }
    std::function<void(TSongStep)> OnStep;

private:
    static bool IsCollecting(TSongState s);
    static bool IsAudible(TSongState s);
    static bool RewindsOnPlay(TSongState s);
    // The one place that changes the state.
    void Enter(TSongState next) { state_ = next; }
    // Play and stop do nothing.
    bool Inert() const { return state_ == TSongState::Idle || state_ == TSongState::Away; }

    void ResetLyrics();
    // Resets the lyrics and asks for the silent pass, which is then
    // `collecting` (one of the collecting states).
    void StartSilentPass(TSongState collecting = TSongState::Collecting);
    // The silent pass, run when its turn comes; then Ready.
    void CollectLines();
    void StartSinging();
    // The clock's tempo as the playback settings make the song's own.
    void ApplyTempo();
    // Once-more is off: a wait for the next round ends.
    void StopRepeat();
    // The stop of every button and of the song's end: halts the clock, hides
    // the intro's cue and silences the device; a failure is handed back, as
    // by Silence.
    std::exception_ptr StopSound();
    void Step(TSongStep step);
    // Shows a syllable of the audible pass now.
    void ShowSyllable(const std::string& text);
    // AllNotesOff; a failure is handed back, so that the caller finishes
    // its steps before raising it.
    std::exception_ptr Silence();

    TSongServices s_;
    TLyricLineBuilder builder_;
    TIntroCue intro_;
    // Syllables waiting for their notes to be heard.
    TSyllableDelay heard_;
    // The output's delay from a due time to the ear, taken at play (ms).
    double outputDelayMs_ = 0;
    // The user has been told once this song start that the device plays nothing.
    bool toldNoSound_ = false;
    TPlaybackFilter filter_;
    // The song's own quarter note, microseconds.
    std::uint32_t songQuarterUs_ = 0;
    // Runs CollectLines at the event loop's next turn.
    TPostedReceiver collect_;
};

} // namespace tirilo
