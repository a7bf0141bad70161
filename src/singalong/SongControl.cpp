#include "SongControl.h"

#include "base/Errors.h"
#include "library/SongPictures.h"
#include "media/JpegDecoder.h"
#include "midiout/MidiFacts.h"
#include "midiout/MidiOutput.h"
#include "singalong/IntroCue.h"
#include "singalong/LyricEvents.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SilentPass.h"
#include "system/IntervalTimer.h"
#include "system/PrivateTempDir.h"

#include <cmath>
#include <exception>
#include <utility>

namespace tirilo {

namespace {

std::string NoSoundText(const std::string& reason)
{
    return "Das Lied läuft ohne Ton weiter (" + reason
        + "). Mit Alt und T wählen Sie ein anderes Gerät";
}

// The song's picture at the song page's size. An own song's picture file
// that cannot be decoded (damaged since) gives the default picture; a
// built-in song's raises, as a broken program would.
QImage SongPagePicture(const TSong& song)
{
    QImage picture;
    try {
        picture = DecodeJpeg(song.Picture(), TJpegLayout::Rgb32);
    } catch (const EJpegError&) {
        if (song.BuiltIn())
            throw;
        picture = DrawDefaultPicture(song.Title, SongPictureSize);
    }
    if (picture.size() != SongPictureSize)
        picture = picture.scaled(SongPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    return picture;
}

} // namespace

TSongControl::TSongControl(TSongServices services)
    : s_(std::move(services)), builder_(s_.PaintBox1.LyricLines, s_.PaintBox1.LineBuffer), intro_(s_.PaintBox1),
      filter_(s_.MidiFile1, s_.MidiOutput1),
      collect_([this](QEvent*) { CollectLines(); })
{
    s_.pause.SetEnabled(false);
    s_.pause.SetInterval(VersePauseMs);
    s_.pause.OnTimer = [this] { zwischenstrofe(); };
    s_.MidiFile1.SetOnMidiEvent([this](PMidiEvent event) { midievent(event); });
    s_.MidiFile1.OnUpdateEvent = [this](void*) { updateevent(); };
}

TSongControl::~TSongControl()
{
    Shutdown();
    s_.pause.OnTimer = nullptr;
    s_.MidiFile1.SetOnMidiEvent(nullptr);
    s_.MidiFile1.OnUpdateEvent = nullptr;
}

bool TSongControl::IsCollecting(TSongState s)
{
    return s == TSongState::Collecting || s == TSongState::CollectingToPlay || s == TSongState::CollectingToRepeat;
}

bool TSongControl::IsAudible(TSongState s)
{
    return !IsCollecting(s) && s != TSongState::Idle && s != TSongState::Away;
}

bool TSongControl::RewindsOnPlay(TSongState s)
{
    return s != TSongState::Singing && s != TSongState::VersePause && s != TSongState::Paused &&
           s != TSongState::PausedInVersePause;
}

void TSongControl::Step(TSongStep step)
{
    if (OnStep)
        OnStep(step);
}

void TSongControl::ResetLyrics()
{
    heard_.Clear();
    s_.PaintBox1.Reset();
    builder_.WordBuffer.clear();
}

void TSongControl::Liedstart(const TSong& song)
{
    s_.Page.ProcessMessages();
    ResetLyrics();
    s_.pause.SetEnabled(false);
    Enter(TSongState::Idle);
    toldNoSound_ = false;
    Current = song;
    SongNumber = song.Number();
    builder_.VerseBreaks = song.VersePauses;
    s_.Page.ShowSongPage();

    s_.Page.SetSongPicture(SongPagePicture(song));
    s_.TempDir.WriteFile(SongFileName, song.Melody());
    SongFile = s_.TempDir.FilePath(SongFileName);

    if (s_.MidiFile1.Playing())
        s_.MidiFile1.Halt();
    s_.MidiFile1.Filename = SongFile;
    s_.MidiFile1.Load();
    // The load sets the tempo, 120 beats per minute for a melody without a
    // tempo event, never what an earlier song left.
    SongBpm = s_.MidiFile1.Bpm();
    songQuarterUs_ = static_cast<std::uint32_t>(
        std::llround(s_.MidiFile1.MicrosecondsPerTick() * s_.MidiFile1.TicksPerQuarter()));
    StartSilentPass();
}

void TSongControl::StartSilentPass(TSongState collecting)
{
    ResetLyrics();
    // A pass already asked for and not yet run serves this request too.
    const bool asked = IsCollecting(state_);
    Enter(collecting);
    if (!asked)
        collect_.Post();
}

void TSongControl::CollectLines()
{
    // Back or the window's close came first.
    if (!IsCollecting(state_))
        return;
    TMidiFile& midi = s_.MidiFile1;
    // A melody whose events never all fall due stays collecting.
    if (!RunSilentPass(midi, builder_))
        return;
    const TSongState after = state_;
    Enter(TSongState::Ready);
    // The pass has moved every track to its end: back to the start.
    for (auto& track : midi.Tracks)
        track->Rewind(0);
    filter_.LearnMelodyChannel(midi);
    if (Current.MelodyChannel >= 0)
        filter_.SetMelodyChannel(static_cast<std::uint8_t>(Current.MelodyChannel));
    ApplyTempo();
    intro_.Prepare(midi);
    const std::exception_ptr failure = Silence();
    s_.PaintBox1.CurrentSyllable.clear();
    s_.PaintBox1.MoveHighlight();
    Step(TSongStep::Ready);
    if (after == TSongState::CollectingToRepeat) {
        // Once more: after the same pause as between verses.
        Enter(TSongState::RepeatPause);
        s_.pause.SetEnabled(true);
        s_.Page.ShowPlayButton(false);
    } else if (after == TSongState::CollectingToPlay) {
        StartSinging();
    }
    // Shown by the application's exception box, as from any handler.
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::midievent(PMidiEvent event)
{
    if (event->Status != Midi::Meta && AudiblePass) {
        // The device plays nothing while it is closed or gone: the song and
        // its lyrics run on silently, and the user is told once per song.
        if (!s_.MidiOutput1.Opened()) {
            if (std::exchange(toldNoSound_, true))
                return;
            throw Exception(NoSoundText("MIDI Output device not open"));
        }
        try {
            // With the time it was due, so that a device that schedules
            // plays it at that time, however late this tick came.
            filter_.Send(*event, s_.MidiFile1.DueTime(*event));
        } catch (const std::exception& e) {
            if (std::exchange(toldNoSound_, true))
                return;
            throw Exception(NoSoundText(e.what()));
        }
        return;
    }
    // The silent pass hands its events to the builder itself.
    if (!AudiblePass || !Midi::IsTextMeta(event->Data1))
        return;
    if (event->Text == Midi::VerseMarker) {
        if (Current.VersePauses) {
            s_.pause.SetEnabled(true);
            if (state_ == TSongState::Singing)
                Enter(TSongState::VersePause);
            Step(TSongStep::VersePause);
        }
        return;
    }
    // The syllable waits until its note is heard.
    const double delayTicks = outputDelayMs_ * 1000.0 / s_.MidiFile1.MicrosecondsPerTick();
    if (delayTicks > 0 && std::isfinite(delayTicks))
        heard_.Hold(event->Time + delayTicks, event->Text, [this](const std::string& text) { ShowSyllable(text); });
    else
        ShowSyllable(event->Text);
}

void TSongControl::ShowSyllable(const std::string& text)
{
    intro_.Hide();
    s_.PaintBox1.TakeSyllable(text);
    Step(TSongStep::Syllable);
}

void TSongControl::updateevent()
{
    TMidiFile& midi = s_.MidiFile1;
    if (AudiblePass && midi.Playing())
        intro_.Update(midi.TickPosition());
    if (AudiblePass) {
        // Half a clock period early rather than half late: the clock ticks
        // every HeardSlackMs * 2 milliseconds.
        const double slackTicks = HeardSlackMs * 1000.0 / midi.MicrosecondsPerTick();
        const auto show = [this](const std::string& text) { ShowSyllable(text); };
        if (midi.IsFinished())
            heard_.ReleaseAll(show);
        else
            heard_.Release(midi.TickPosition() + slackTicks, show);
    }
    // Only the audible pass runs on the clock.
    if (!AudiblePass || !midi.IsFinished())
        return;
    const std::exception_ptr failure = StopSound();
    Step(TSongStep::End);
    StartSilentPass(filter_.Settings().Repeat ? TSongState::CollectingToRepeat : TSongState::Collecting);
    s_.Page.ShowPlayButton(true);
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::StartSinging()
{
    // A device whose output rests while nothing sounds starts it now, so
    // that the first note is on time; its delay to the ear holds back the
    // syllables.
    s_.MidiOutput1.Wake();
    outputDelayMs_ = s_.MidiOutput1.Opened() ? s_.MidiOutput1.OutputDelayMs() : 0;
    const bool versePause = VersePauseHeld;
    if (versePause)
        s_.pause.SetEnabled(true);
    if (RewindOnPlay) {
        filter_.Restart();
        s_.MidiFile1.PlayFromStart();
    } else {
        s_.MidiFile1.Resume();
    }
    Enter(versePause ? TSongState::VersePause : TSongState::Singing);
    // Where the due times of this stretch count from, so that a device that
    // schedules to the sample places the notes as a file player would.
    s_.MidiOutput1.SetTimeline(s_.MidiFile1.TimelineStart(), s_.MidiFile1.MicrosecondsPerTick() / 1000.0);
    s_.Page.ShowPlayButton(false);
}

void TSongControl::OutputDelayChanged()
{
    if (AudiblePass && s_.MidiFile1.Playing())
        outputDelayMs_ = s_.MidiOutput1.Opened() ? s_.MidiOutput1.OutputDelayMs() : 0;
}

void TSongControl::ApplyTempo()
{
    if (!AudiblePass || songQuarterUs_ == 0)
        return;
    TMidiFile& midi = s_.MidiFile1;
    midi.SetMicrosecondsPerQuarter(filter_.QuarterMicroseconds(songQuarterUs_));
    // The position goes on from where it is; the device's time line follows.
    if (midi.Playing())
        s_.MidiOutput1.SetTimeline(midi.TimelineStart(), midi.MicrosecondsPerTick() / 1000.0);
}

void TSongControl::StopRepeat()
{
    if (state_ == TSongState::RepeatPause) {
        s_.pause.SetEnabled(false);
        Enter(TSongState::Ready);
    } else if (state_ == TSongState::CollectingToRepeat) {
        Enter(TSongState::Collecting);
    }
}

void TSongControl::SetPlayback(const TPlaybackSettings& settings)
{
    const TPlaybackSettings before = filter_.Settings();
    std::exception_ptr failure;
    try {
        filter_.Apply(settings);
    } catch (...) {
        // A device that fails is told about by the song itself.
        failure = std::current_exception();
    }
    if (filter_.Settings().TempoPercent != before.TempoPercent)
        ApplyTempo();
    if (!filter_.Settings().Repeat && WaitingToRepeat()) {
        const bool waited = state_ == TSongState::RepeatPause;
        StopRepeat();
        if (waited)
            s_.Page.ShowPlayButton(true);
    }
    if (failure && !std::exchange(toldNoSound_, true)) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            throw Exception(NoSoundText(e.what()));
        }
    }
}

void TSongControl::midiplay()
{
    if (Inert())
        return;
    // While the lines are being collected a press is remembered and the
    // next one takes it back, as play and pause would: the song starts the
    // moment it is ready if the presses asked for it, and the button shows
    // what they asked for.
    if (IsCollecting(state_)) {
        Enter(state_ == TSongState::Collecting ? TSongState::CollectingToPlay : TSongState::Collecting);
        s_.Page.ShowPlayButton(!PlayRequested());
        return;
    }
    if (s_.Page.PlayButtonVisible()) {
        StartSinging();
        return;
    }
    if (state_ == TSongState::RepeatPause) {
        StopRepeat(); // play then starts the song from its beginning
    } else if (s_.pause.Enabled()) {
        s_.pause.SetEnabled(false);
        Enter(TSongState::PausedInVersePause);
    } else {
        Enter(TSongState::Paused);
    }
    const std::exception_ptr failure = StopSound();
    s_.Page.ShowPlayButton(true);
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::midistop()
{
    if (Inert())
        return;
    s_.pause.SetEnabled(false);
    const std::exception_ptr failure = StopSound();
    s_.Page.ShowPlayButton(true);
    // A press made while collecting is forgotten.
    StartSilentPass(TSongState::Collecting);
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::zurueckinhalt()
{
    s_.pause.SetEnabled(false);
    if (state_ != TSongState::Idle)
        Enter(TSongState::Away);
    const std::exception_ptr failure = StopSound();
    s_.Page.ShowPlayButton(true);
    s_.Page.ShowContentsPage();
    if (!SongFile.empty())
        s_.TempDir.DeleteFile(SongFileName);
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::zwischenstrofe()
{
    s_.pause.SetEnabled(false);
    heard_.ReleaseAll([this](const std::string& text) { ShowSyllable(text); });
    if (state_ == TSongState::RepeatPause) {
        StartSinging();
        return;
    }
    if (state_ == TSongState::VersePause)
        Enter(TSongState::Singing);
    s_.PaintBox1.NextVerse();
    Step(TSongStep::VerseEnd);
}

void TSongControl::AllNotesOff()
{
    if (!s_.Page.DeviceOpen() || !s_.MidiOutput1.Opened())
        return;
    TMyMidiEvent event(0, Midi::AllSoundOff, 0);
    for (int channel = 0; channel < Midi::Channels; ++channel) {
        event.Status = Midi::OnChannel(Midi::ControlChange, channel);
        s_.MidiOutput1.PutEvent(event);
    }
}

std::exception_ptr TSongControl::Silence()
{
    try {
        AllNotesOff();
    } catch (const std::exception& e) {
        // A device that fails is reported once per song start: the song
        // runs on silently, and every later silencing (pause, stop, back,
        // the end of each pass) would otherwise add a box of its own.
        if (std::exchange(toldNoSound_, true))
            return nullptr;
        return std::make_exception_ptr(Exception(NoSoundText(e.what())));
    }
    return nullptr;
}

std::exception_ptr TSongControl::StopSound()
{
    s_.MidiFile1.Halt();
    intro_.Hide();
    return Silence();
}

void TSongControl::Shutdown()
{
    s_.pause.SetEnabled(false);
    if (state_ != TSongState::Idle)
        Enter(TSongState::Away);
    // The window is closing; a device that cannot take the message is
    // closed next anyway.
    StopSound();
}

} // namespace tirilo
