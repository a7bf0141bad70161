#include "SongControl.h"

#include "base/Errors.h"
#include "base/Resources.h"
#include "media/JpegDecoder.h"
#include "midiout/MidiOutput.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SilentPass.h"
#include "system/IntervalTimer.h"
#include "system/PrivateTempDir.h"

#include <exception>
#include <utility>

namespace tirilo {

namespace {

constexpr uint8_t MetaStatus = 255;
const std::string VerseMarker = "\r";

bool IsTextType(uint8_t type)
{
    return type >= 1 && type <= 14;
}

std::string NoSoundText(const std::string& reason)
{
    return "Das Lied läuft ohne Ton weiter (" + reason
        + "). Mit Alt und T wählen Sie ein anderes Gerät";
}

} // namespace

TSongControl::TSongControl(TSongServices services)
    : s_(std::move(services)), builder_(s_.PaintBox1.LyricLines, s_.PaintBox1.LineBuffer),
      collect_([this](QEvent*) { CollectLines(); })
{
    if (!s_.Resource)
        s_.Resource = [](const std::string& name) { return LoadResource(name); };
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

void TSongControl::Step(TSongStep step)
{
    if (OnStep)
        OnStep(step);
}

void TSongControl::ResetLyrics()
{
    s_.PaintBox1.Reset();
    builder_.WordBuffer.clear();
}

void TSongControl::Liedstart(int songNumber)
{
    s_.Page.ProcessMessages();
    ResetLyrics();
    VersePauseHeld = false;
    s_.pause.SetEnabled(false);
    songStarted_ = false;
    collecting_ = false;
    playRequested_ = false;
    toldNoSound_ = false;
    SongNumber = songNumber;
    SongNumberText = std::to_string(songNumber);
    builder_.SongNumber = songNumber;
    s_.Page.ShowSongPage();

    s_.Page.SetSongPicture(DecodeJpeg(s_.Resource(SongNumberText + "Bild"), TJpegLayout::Rgb32));
    s_.TempDir.WriteFile(SongFileName, s_.Resource(SongNumberText + "Sound"));
    SongFile = s_.TempDir.FilePath(SongFileName);

    if (s_.MidiFile1.Playing())
        s_.MidiFile1.Halt();
    s_.MidiFile1.Filename = SongFile;
    s_.MidiFile1.Load();
    // The load sets the tempo, 120 beats per minute for a melody without a
    // tempo event, never what an earlier song left.
    SongBpm = s_.MidiFile1.Bpm();
    StartSilentPass();
    songStarted_ = true;
}

void TSongControl::StartSilentPass()
{
    ResetLyrics();
    AudiblePass = false;
    RewindOnPlay = true;
    // A pass already asked for and not yet run serves this request too.
    if (!std::exchange(collecting_, true))
        collect_.Post();
}

void TSongControl::CollectLines()
{
    // Back or the window's close came first.
    if (!collecting_)
        return;
    TMidiFile& midi = s_.MidiFile1;
    // A melody whose events never all fall due stays collecting.
    if (!RunSilentPass(midi, builder_))
        return;
    collecting_ = false;
    // The pass has moved every track to its end; a fresh load also plays
    // the events at the melody's first tick that a rewind skips.
    midi.Filename = SongFile;
    midi.Load();
    midi.SetBpm(SongBpm);
    AudiblePass = true;
    const std::exception_ptr failure = Silence();
    s_.PaintBox1.CurrentSyllable.clear();
    s_.PaintBox1.MoveHighlight();
    Step(TSongStep::Ready);
    if (std::exchange(playRequested_, false))
        StartSinging();
    // Shown by the application's exception box, as from any handler.
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::midievent(PMidiEvent event)
{
    if (event->Status != MetaStatus && AudiblePass) {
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
            s_.MidiOutput1.PutEvent(TMyMidiEvent(event->Status, event->Data1, event->Data2),
                                    s_.MidiFile1.DueTime(*event));
        } catch (const std::exception& e) {
            if (std::exchange(toldNoSound_, true))
                return;
            throw Exception(NoSoundText(e.what()));
        }
        return;
    }
    // The silent pass hands its events to the builder itself.
    if (!AudiblePass || !IsTextType(event->Data1))
        return;
    if (event->Text == VerseMarker) {
        if (SongNumber != TLyricLineBuilder::SongWithoutVerseBreaks) {
            s_.pause.SetEnabled(true);
            Step(TSongStep::VersePause);
        }
        return;
    }
    s_.PaintBox1.TakeSyllable(event->Text);
    Step(TSongStep::Syllable);
}

void TSongControl::updateevent()
{
    TMidiFile& midi = s_.MidiFile1;
    // Only the audible pass runs on the clock.
    if (!AudiblePass || !midi.IsFinished())
        return;
    midi.Halt();
    const std::exception_ptr failure = Silence();
    Step(TSongStep::End);
    StartSilentPass();
    s_.Page.ShowPlayButton(true);
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::StartSinging()
{
    if (VersePauseHeld) {
        s_.pause.SetEnabled(true);
        VersePauseHeld = false;
    }
    if (RewindOnPlay) {
        s_.MidiFile1.PlayFromStart();
        RewindOnPlay = false;
    } else {
        s_.MidiFile1.Resume();
    }
    // Where the due times of this stretch count from, so that a device that
    // schedules to the sample places the notes as a file player would.
    s_.MidiOutput1.SetTimeline(s_.MidiFile1.StartTime(), s_.MidiFile1.MicrosecondsPerTick() / 1000.0);
    s_.Page.ShowPlayButton(false);
}

void TSongControl::midiplay()
{
    if (!songStarted_)
        return;
    if (s_.Page.PlayButtonVisible()) {
        // While the lines are being collected the press is remembered: the
        // song starts the moment it is ready.
        if (collecting_)
            playRequested_ = true;
        else
            StartSinging();
        return;
    }
    if (s_.pause.Enabled()) {
        s_.pause.SetEnabled(false);
        VersePauseHeld = true;
    }
    s_.MidiFile1.Halt();
    const std::exception_ptr failure = Silence();
    s_.Page.ShowPlayButton(true);
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::midistop()
{
    if (!songStarted_)
        return;
    s_.pause.SetEnabled(false);
    VersePauseHeld = false;
    playRequested_ = false;
    s_.MidiFile1.Halt();
    const std::exception_ptr failure = Silence();
    s_.Page.ShowPlayButton(true);
    StartSilentPass();
    if (failure)
        std::rethrow_exception(failure);
}

void TSongControl::zurueckinhalt()
{
    s_.pause.SetEnabled(false);
    playRequested_ = false;
    collecting_ = false;
    s_.MidiFile1.Halt();
    const std::exception_ptr failure = Silence();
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
    s_.PaintBox1.NextVerse();
    Step(TSongStep::VerseEnd);
}

void TSongControl::AllNotesOff()
{
    if (!s_.Page.DeviceOpen() || !s_.MidiOutput1.Opened())
        return;
    TMyMidiEvent event(0, 120, 0); // controller 120: all sound off
    for (uint8_t channel = 0; channel < 16; ++channel) {
        event.Status = static_cast<uint8_t>(0xB0 + channel);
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

void TSongControl::Shutdown()
{
    s_.pause.SetEnabled(false);
    playRequested_ = false;
    collecting_ = false;
    s_.MidiFile1.Halt();
    // The window is closing; a device that cannot take the message is
    // closed next anyway.
    Silence();
}

} // namespace tirilo
