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
    bool AudiblePass = false;
    bool RewindOnPlay = false;
    bool VersePauseHeld = false;

    // A song has been started and its silent pass begun; false before the
    // first song and after a failed start (play and stop do nothing then).
    bool SongStarted() const { return songStarted_; }
    // The silent pass is due.
    bool Collecting() const { return collecting_; }
    // Play was pressed while collecting; the song starts once it is ready.
    bool PlayRequested() const { return playRequested_; }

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
    bool WaitingToRepeat() const { return repeatWaiting_ || repeatNext_; }
    // The blinking dot before the first syllable of a long intro.
    const TIntroCue& IntroCue() const { return intro_; }
    std::function<void(TSongStep)> OnStep;

private:
    void ResetLyrics();
    // Resets the lyrics and asks for the silent pass.
    void StartSilentPass();
    // The silent pass, run when its turn comes; then Ready.
    void CollectLines();
    void StartSinging();
    // The clock's tempo as the playback settings make the song's own.
    void ApplyTempo();
    void StopRepeat();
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
    bool songStarted_ = false;
    bool collecting_ = false;
    bool playRequested_ = false;
    // The user has been told once this song start that the device plays nothing.
    bool toldNoSound_ = false;
    TPlaybackFilter filter_;
    // The song's own quarter note, microseconds.
    std::uint32_t songQuarterUs_ = 0;
    // Once more: the song has ended and starts again when it is ready
    // (repeatNext_), after the verse pause (repeatWaiting_).
    bool repeatNext_ = false;
    bool repeatWaiting_ = false;
    // Runs CollectLines at the event loop's next turn.
    TPostedReceiver collect_;
};

} // namespace tirilo
