#pragma once
// Reads a Standard MIDI File into per-track event lists and plays it back:
// a periodic timer drives a clock that turns elapsed milliseconds into a song
// position in ticks, and every tick hands the due events of each track to
// OnMidiEvent, then calls OnUpdateEvent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tirilo {

class IDialogs;
class IPeriodicTimer;
class IProcessPriority;
class ITickClock;
class TPostedReceiver;
enum class TPriorityClass : uint32_t;

struct TMidiEvent {
    uint8_t Status = 0;     // Midi::Meta; else the status in force (own byte or running); 0 before any
    uint8_t Data1 = 0;      // meta type, or first data byte
    uint8_t Data2 = 0;      // second data byte of two-byte channel messages
    std::string Text;       // meta data before the first zero byte, Windows-1252 as stored
    int32_t DeltaTicks = 0; // ticks since the previous event of the track
    int32_t Time = 0;       // ticks from the start of the track
    int32_t NoteLength = 0; // note-on: ticks to its paired note-off; -1 on that note-off; else 0
};
using PMidiEvent = TMidiEvent*;
using TOnMidiEvent = std::function<void(PMidiEvent)>;
// Called after every tick with the clock as sender.
using TMidiNotifyEvent = std::function<void(void* sender)>;

enum class TFileFormat { single = 0, multi_synch = 1, multi_asynch = 2 };

class TMidiTrack {
public:
    std::vector<TMidiEvent> Events; // file order, so also time order
    int32_t TrackTime = 0;          // sum of the delta times appended so far
    TOnMidiEvent OnMidiEvent;

    // Appends an event, gives it its absolute time and pairs a note-off with
    // the nearest earlier note-on of its channel and key.
    void AddEvent(TMidiEvent event);
    // Dispatches, in order, every event whose Time lies strictly before position.
    void PlayUntil(int32_t position);
    // Moves the cursor back to the first event at or after `position`, so
    // that every event from there on is dispatched again.
    void Rewind(int32_t position);
    bool IsFinished() const { return Finished; }
    // Gives back the pairing index (16 KB) once a track is read whole, so a
    // file of many small tracks costs what its events cost; a later AddEvent
    // builds it again.
    void ReleasePairingIndex();

    int32_t NextEvent = 0; // index of the next event to dispatch
    bool Finished = false;

private:
    // Index of the latest note-on event per channel and key (-1: none), so
    // pairing a note-off costs no search.
    std::vector<int32_t> lastNoteOn_;
};

// The platform services the clock stands on.
struct TClockServices {
    IPeriodicTimer& timer;
    ITickClock& clock;
    IProcessPriority& priority;
    IDialogs& dialogs; // shows an exception that escapes a tick
};

class TMidiFile {
public:
    explicit TMidiFile(TClockServices services);
    ~TMidiFile();
    TMidiFile(const TMidiFile&) = delete;
    TMidiFile& operator=(const TMidiFile&) = delete;

    std::string Filename;

    // Replaces every track by those of the file named by Filename and returns
    // their number. Fails with EInOutError, EDivByZero or EZeroDivide; the
    // tracks read before a failure stay.
    int Load();
    // The same for a file's bytes already in memory: `size` bytes from
    // `data` (may be null when size is 0). Filename is not used.
    int LoadFromBytes(const uint8_t* data, size_t size);

    int NumberOfTracks() const { return numberOfTracks_; }
    int TicksPerQuarter() const { return ticksPerQuarter_; }
    TFileFormat FileFormat() const { return fileFormat_; }
    int Bpm() const { return bpm_; }
    // Tempo in beats per minute, 1..60000000, through the whole microseconds
    // per quarter note it implies (so 25000000 reads back as 30000000).
    void SetBpm(int value);
    double MicrosecondsPerTick() const { return microsecondsPerTick_; }
    // Sets the tempo as the length of a quarter note, for a tempo that whole
    // beats per minute cannot give; Bpm reads back the whole beats. Like a
    // Bpm change it applies from the next tick on and keeps the position.
    void SetMicrosecondsPerQuarter(uint32_t microseconds) { SetTempo(microseconds); }

    const TOnMidiEvent& OnMidiEvent() const { return onMidiEvent_; }
    // Also copied into every track loaded now; later loads take the handler in force.
    void SetOnMidiEvent(TOnMidiEvent handler);
    TMidiNotifyEvent OnUpdateEvent;

    std::vector<std::unique_ptr<TMidiTrack>> Tracks;

    void PlayFromStart();
    void Resume();
    void Halt();
    bool IsFinished() const;
    bool Playing() const { return playing_; }
    double TickPosition() const { return tickPosition_; }
    // For a handler of the current tick: the time `event` was due, in
    // milliseconds of the tick clock (fraction included, in [0, 2^32)):
    // the tick's clock reading less the ticks the position has passed it
    // by, at the current tempo. Equals the start time plus the event's
    // time in milliseconds while the tempo stays.
    double DueTime(const TMidiEvent& event) const;
    // Millisecond count of the tick clock at which song position 0 stands:
    // set by PlayFromStart, moved on by the pause at Resume.
    uint32_t StartTime() const { return startTime_; }
    // Millisecond count of the tick clock at which song position 0 would
    // stand had the song run at the current tempo all along: the time line
    // of the position reached, also after a tempo change or a pause.
    double TimelineStart() const;

    // The handling of one timer tick on the UI thread; the timer posts it.
    // Public so that tests can tick by hand. An exception escaping the
    // dispatch is shown in the exception box and the clock keeps running.
    void Tick();

private:
    void ParseHeader(const uint8_t* data, size_t size);
    void ParseTrack(const uint8_t* data, size_t size);
    void SetTempo(uint32_t microsecondsPerQuarter);
    void TickUnguarded();
    void StartTimer();
    void StopTimer();

    TClockServices services_;
    std::unique_ptr<TPostedReceiver> clockWindow_; // receives the timer's ticks
    uint32_t clockTimer_ = 0;
    uint32_t clockPeriod_ = 0; // milliseconds

    int numberOfTracks_ = 0;
    int ticksPerQuarter_ = 0;
    TFileFormat fileFormat_ = TFileFormat::single;
    int bpm_ = 0;
    double microsecondsPerTick_ = 0;
    bool tempoEventRead_ = false; // by the Load in progress
    TOnMidiEvent onMidiEvent_;

    bool playing_ = false;
    uint32_t startTime_ = 0;   // millisecond count that counts as elapsed 0
    int32_t lastElapsed_ = 0;  // elapsed milliseconds at the previous tick
    uint32_t tickNow_ = 0;     // clock reading of the tick being handled
    double tickPosition_ = 0;  // song position in ticks
    TPriorityClass savedPriority_;
    bool showingError_ = false; // an exception box from a tick is open
};

} // namespace tirilo
