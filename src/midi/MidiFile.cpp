#include "MidiFile.h"

#include "base/Errors.h"
#include "base/PostedReceiver.h"
#include "midiout/MidiFacts.h"
#include "system/Dialogs.h"
#include "system/PeriodicTimer.h"
#include "system/Priority.h"
#include "system/TickClock.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirilo {

namespace {

constexpr uint32_t MicrosecondsPerMinute = 60000000;
constexpr uint32_t WantedPeriodMs = 10;
// The Standard MIDI File's tempo until a tempo event says otherwise: 120 beats per minute.
constexpr uint32_t DefaultMicrosecondsPerQuarter = 500000;

// Texts of the run-time's input/output errors.
std::string OpenErrorText(int error)
{
    switch (error) {
    case ENOENT: return "Datei nicht gefunden";
    case ENOTDIR: return "Pfad nicht gefunden";
    case EACCES:
    case EPERM:
    case EISDIR: return "Zugriff verweigert";
    case EMFILE:
    case ENFILE: return "Zu viele geöffnete Dateien";
    default: return "Ein-/Ausgabefehler";
    }
}
const char* const ReadPastEnd = "Versuch hinter dem Dateiende zu lesen";

// Closes the file whatever way Load leaves.
struct FileCloser {
    int fd;
    ~FileCloser() { if (fd >= 0) ::close(fd); }
};

// Reads up to `length` bytes; fewer only where the file ends early.
size_t ReadUpTo(int fd, uint8_t* buffer, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError(OpenErrorText(errno));
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Reads a variable-length quantity within [pos, end): seven bits a byte,
// as many bytes as have their top bit set, wrapping at 32 bits. False if
// the chunk ends before the last byte.
bool ReadVarLen(const uint8_t* data, size_t end, size_t& pos, uint32_t& value)
{
    value = 0;
    for (;;) {
        if (pos >= end)
            return false;
        const uint8_t b = data[pos++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
}

} // namespace

// ---------------------------------------------------------------- tracks

void TMidiTrack::AddEvent(TMidiEvent event)
{
    // 32-bit sums wrap, as a delta time can be as large as the file says.
    TrackTime = static_cast<int32_t>(static_cast<uint32_t>(TrackTime) + static_cast<uint32_t>(event.DeltaTicks));
    event.Time = TrackTime;
    event.NoteLength = 0;
    if (lastNoteOn_.empty()) {
        lastNoteOn_.assign(Midi::Channels * 256, -1);
        for (size_t i = 0; i < Events.size(); ++i)
            if (Midi::Kind(Events[i].Status) == Midi::NoteOn)
                lastNoteOn_[Midi::Channel(Events[i].Status) * 256 + Events[i].Data1] = static_cast<int32_t>(i);
    }
    const bool isNoteOnStatus = Midi::Kind(event.Status) == Midi::NoteOn;
    const bool isNoteOff = Midi::Kind(event.Status) == Midi::NoteOff || (isNoteOnStatus && event.Data2 == 0);
    const int32_t index = static_cast<int32_t>(Events.size());
    if (isNoteOff) {
        const int32_t on = lastNoteOn_[Midi::Channel(event.Status) * 256 + event.Data1];
        if (on >= 0) {
            Events[on].NoteLength = static_cast<int32_t>(static_cast<uint32_t>(event.Time) - static_cast<uint32_t>(Events[on].Time));
            event.NoteLength = -1;
        }
    }
    // The nearest earlier event with the note-on status and key, paired or
    // not, velocity 0 or not: exactly what a backward search would find.
    if (isNoteOnStatus)
        lastNoteOn_[Midi::Channel(event.Status) * 256 + event.Data1] = index;
    Events.push_back(std::move(event));
}

void TMidiTrack::ReleasePairingIndex()
{
    std::vector<int32_t>().swap(lastNoteOn_);
}

void TMidiTrack::PlayUntil(int32_t position)
{
    const int32_t count = static_cast<int32_t>(Events.size());
    if (OnMidiEvent) {
        while (NextEvent < count && Events[NextEvent].Time < position) {
            // The cursor moves on before the handler runs, so an event whose
            // handler fails is not offered again at every following tick.
            TMidiEvent* event = &Events[NextEvent];
            ++NextEvent;
            OnMidiEvent(event);
        }
    }
    Finished = NextEvent >= count;
}

void TMidiTrack::Rewind(int32_t position)
{
    // Back to the first event at or after `position`, every event at that
    // tick included.
    const int32_t count = static_cast<int32_t>(Events.size());
    while (NextEvent > 0 && Events[NextEvent - 1].Time >= position)
        --NextEvent;
    Finished = NextEvent >= count;
}

// ---------------------------------------------------------------- reading

TMidiFile::TMidiFile(TClockServices services)
    : services_(services),
      clockWindow_(std::make_unique<TPostedReceiver>([this](QEvent*) { Tick(); })),
      savedPriority_(services.priority.Get())
{
}

TMidiFile::~TMidiFile()
{
    services_.priority.Set(savedPriority_);
    if (clockTimer_ != 0)
        StopTimer();
}

void TMidiFile::SetOnMidiEvent(TOnMidiEvent handler)
{
    onMidiEvent_ = std::move(handler);
    for (auto& track : Tracks)
        track->OnMidiEvent = onMidiEvent_;
}

int TMidiFile::Load()
{
    Tracks.clear();
    // Non-blocking, so that a named pipe without a writer cannot hang the
    // open; only a regular file is read below.
    const int fd = ::open(Filename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EInOutError(OpenErrorText(errno));
    FileCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EInOutError(OpenErrorText(errno));
    if (S_ISDIR(st.st_mode))
        throw EInOutError(OpenErrorText(EISDIR));
    // The file's own length, so that no chunk length can make us allocate
    // more than the file holds; a file that shrinks meanwhile is read as
    // far as it goes, and the chunk it cuts off reads past the end.
    std::vector<uint8_t> bytes(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
    bytes.resize(ReadUpTo(fd, bytes.data(), bytes.size()));
    return LoadFromBytes(bytes.data(), bytes.size());
}

int TMidiFile::LoadFromBytes(const uint8_t* data, size_t size)
{
    Tracks.clear();
    tempoEventRead_ = false;
    size_t pos = 0;
    while (pos < size) {
        const size_t remaining = size - pos;
        if (remaining < 8)
            throw EInOutError(ReadPastEnd);
        const uint8_t* head = data + pos;
        const uint32_t length = (uint32_t(head[4]) << 24) | (uint32_t(head[5]) << 16) | (uint32_t(head[6]) << 8) | head[7];
        if (length > remaining - 8)
            throw EInOutError(ReadPastEnd);
        pos += 8 + length;
        if (std::equal(head, head + 4, "MThd"))
            ParseHeader(head + 8, length);
        else if (std::equal(head, head + 4, "MTrk"))
            ParseTrack(head + 8, length);
    }
    numberOfTracks_ = static_cast<int>(Tracks.size());
    return numberOfTracks_;
}

void TMidiFile::ParseHeader(const uint8_t* data, size_t size)
{
    // Only the first six bytes count; a shorter header sets the fields it holds whole.
    if (size >= 2 && data[1] <= 2)
        fileFormat_ = static_cast<TFileFormat>(data[1]);
    if (size >= 4)
        numberOfTracks_ = (data[2] << 8) | data[3];
    if (size >= 6) {
        ticksPerQuarter_ = (data[4] << 8) | data[5]; // the time-code form is taken as a tick count
        // A melody without a tempo event plays at the default tempo; a later
        // tempo event overrides it, and a header after a tempo event leaves
        // that tempo alone. A division of 0 fails here, as a tempo event
        // would: its ticks have no length.
        if (!tempoEventRead_)
            SetTempo(DefaultMicrosecondsPerQuarter);
    }
}

void TMidiFile::ParseTrack(const uint8_t* data, size_t size)
{
    Tracks.push_back(std::make_unique<TMidiTrack>());
    TMidiTrack& track = *Tracks.back();
    track.OnMidiEvent = onMidiEvent_;
    struct IndexReleaser {
        TMidiTrack& track;
        ~IndexReleaser() { track.ReleasePairingIndex(); }
    } releaser{track};
    uint8_t runningStatus = 0;
    size_t pos = 0;
    const size_t end = size;
    // An event needs at least two bytes; a single trailing byte is never read.
    // An event cut off by the chunk's end is dropped and reading stops there.
    while (pos + 1 < end) {
        TMidiEvent event;
        uint32_t delta;
        if (!ReadVarLen(data, end, pos, delta) || pos >= end)
            return;
        event.DeltaTicks = static_cast<int32_t>(delta);
        if (Midi::IsStatus(data[pos]))
            runningStatus = data[pos++];
        event.Status = runningStatus;
        if (runningStatus == Midi::Meta) {
            if (pos >= end)
                return;
            event.Data1 = data[pos++];
            uint32_t length;
            if (!ReadVarLen(data, end, pos, length) || length > end - pos)
                return;
            const uint8_t* first = data + pos;
            const uint8_t* last = first + length;
            event.Text.assign(first, std::find(first, last, uint8_t{0}));
            const bool tempo = event.Data1 == Midi::TempoMeta && length >= 3;
            const uint32_t tempoValue = tempo ? (uint32_t(data[pos]) << 16) | (uint32_t(data[pos + 1]) << 8) | data[pos + 2] : 0;
            pos += length;
            track.AddEvent(std::move(event));
            // A tempo event with fewer than three bytes carries no tempo and is left alone.
            if (tempo) {
                SetTempo(tempoValue);
                tempoEventRead_ = true;
            }
            continue;
        }
        const int dataBytes = Midi::DataBytes(runningStatus);
        if (pos + dataBytes > end)
            return;
        if (dataBytes >= 1)
            event.Data1 = data[pos++];
        if (dataBytes == 2)
            event.Data2 = data[pos++];
        track.AddEvent(std::move(event));
    }
}

void TMidiFile::SetTempo(uint32_t microsecondsPerQuarter)
{
    if (microsecondsPerQuarter == 0)
        throw EDivByZero();
    bpm_ = static_cast<int>(MicrosecondsPerMinute / microsecondsPerQuarter);
    if (ticksPerQuarter_ == 0)
        throw EZeroDivide();
    microsecondsPerTick_ = static_cast<double>(microsecondsPerQuarter) / ticksPerQuarter_;
}

// ---------------------------------------------------------------- playing

void TMidiFile::SetBpm(int value)
{
    if (value == bpm_)
        return;
    const uint32_t v = static_cast<uint32_t>(value); // negative values become huge, as the division is unsigned
    if (v == 0)
        throw EDivByZero();
    const uint32_t q = MicrosecondsPerMinute / v; // microseconds per quarter note
    if (q == 0)
        throw EDivByZero();
    bpm_ = static_cast<int>(MicrosecondsPerMinute / q);
    if (ticksPerQuarter_ == 0)
        throw EZeroDivide();
    microsecondsPerTick_ = static_cast<double>(q) / ticksPerQuarter_;
}

bool TMidiFile::IsFinished() const
{
    for (const auto& track : Tracks)
        if (!track->IsFinished())
            return false;
    return true;
}

void TMidiFile::PlayFromStart()
{
    for (auto& track : Tracks)
        track->Rewind(0);
    startTime_ = services_.clock.Now();
    playing_ = true;
    services_.priority.Set(TPriorityClass::Realtime);
    StartTimer();
    tickPosition_ = 0;
    lastElapsed_ = 0;
}

void TMidiFile::Resume()
{
    startTime_ = services_.clock.Now() - static_cast<uint32_t>(lastElapsed_);
    playing_ = true;
    services_.priority.Set(TPriorityClass::Realtime);
    StartTimer();
}

void TMidiFile::Halt()
{
    playing_ = false;
    StopTimer();
    services_.priority.Set(savedPriority_);
}

void TMidiFile::StartTimer()
{
    // Callers halt before starting again; never run two periodic timers.
    if (clockTimer_ != 0)
        StopTimer();
    const TTimerCaps caps = services_.timer.Caps();
    if (caps.minPeriod > WantedPeriodMs)
        clockPeriod_ = caps.minPeriod;
    else if (caps.maxPeriod < WantedPeriodMs)
        clockPeriod_ = caps.maxPeriod;
    else
        clockPeriod_ = WantedPeriodMs;
    services_.timer.BeginPeriod(clockPeriod_);
    TPostedReceiver* window = clockWindow_.get();
    clockTimer_ = services_.timer.Start(clockPeriod_, [window] { window->Post(); });
    if (clockTimer_ == 0)
        services_.timer.EndPeriod(clockPeriod_);
}

void TMidiFile::StopTimer()
{
    if (clockTimer_ == 0)
        return;
    services_.timer.Kill(clockTimer_);
    services_.timer.EndPeriod(clockPeriod_);
    clockTimer_ = 0;
}

namespace {

// The millisecond clock wraps at 2^32.
constexpr double ClockWrap = 4294967296.0;

// A time in milliseconds as a reading of the wrapping clock, in [0, 2^32).
// A time a rounding error puts a hair before zero is zero: adding the wrap to
// it would round to the wrap itself, which is no reading of the clock.
double OnClock(double ms)
{
    double wrapped = std::fmod(ms, ClockWrap);
    if (wrapped < 0)
        wrapped += ClockWrap;
    return wrapped < ClockWrap ? wrapped : 0.0;
}

} // namespace

double TMidiFile::DueTime(const TMidiEvent& event) const
{
    return OnClock(tickNow_ - (tickPosition_ - event.Time) * microsecondsPerTick_ / 1000.0);
}

double TMidiFile::TimelineStart() const
{
    // The clock read startTime_ + lastElapsed_ at the latest tick (Resume
    // moves startTime_ by the pause).
    return OnClock(static_cast<double>(startTime_) + lastElapsed_ - tickPosition_ * microsecondsPerTick_ / 1000.0);
}

void TMidiFile::Tick()
{
    try {
        TickUnguarded();
    } catch (const std::exception& e) {
        // The clock keeps running; a fault that recurs at every tick while
        // its box is open is not stacked into further boxes.
        if (showingError_)
            return;
        showingError_ = true;
        try {
            services_.dialogs.ShowException(e.what());
        } catch (...) {
        }
        showingError_ = false;
    }
}

void TMidiFile::TickUnguarded()
{
    if (!playing_)
        return;
    tickNow_ = services_.clock.Now();
    const int32_t elapsed = static_cast<int32_t>(tickNow_ - startTime_);
    // Microseconds since the previous tick, in wrapping 32-bit arithmetic.
    const int32_t d = static_cast<int32_t>((static_cast<uint32_t>(elapsed) - static_cast<uint32_t>(lastElapsed_)) * 1000u);
    // Without any tick length (no header read yet) the position stays put
    // rather than turning NaN or infinite.
    if (microsecondsPerTick_ > 0)
        tickPosition_ = static_cast<double>(tickPosition_ + static_cast<long double>(d) / microsecondsPerTick_);
    // The time is counted once even when a handler fails below, so a failed
    // tick does not make the song jump ahead at the next one.
    lastElapsed_ = elapsed;
    double rounded = std::nearbyint(tickPosition_); // a half goes to the even neighbour
    int32_t position;
    if (std::isnan(rounded))
        position = 0;
    else if (rounded >= static_cast<double>(INT32_MAX))
        position = INT32_MAX;
    else if (rounded <= static_cast<double>(INT32_MIN))
        position = INT32_MIN;
    else
        position = static_cast<int32_t>(rounded);
    for (size_t i = 0; i < Tracks.size(); ++i)
        Tracks[i]->PlayUntil(position);
    if (OnUpdateEvent) {
        // The handler may hand the clock to another handler (a pass that
        // ends starts the next one); it runs from a copy, so replacing
        // OnUpdateEvent does not destroy it while it runs.
        const TMidiNotifyEvent handler = OnUpdateEvent;
        handler(this);
    }
}

} // namespace tirilo
