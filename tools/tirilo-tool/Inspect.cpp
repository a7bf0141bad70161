// events and lyrics: what the reader and the lyric line builder make of a melody.
#include "Commands.h"
#include "Json.h"

#include "base/Cp1252.h"
#include "base/Errors.h"
#include "midi/MidiFile.h"
#include "singalong/LyricLineBuilder.h"
#include "singalong/SilentPass.h"
#include "system/PeriodicTimer.h"
#include "system/Priority.h"
#include "system/TickClock.h"

#include "system/RecordedDialogs.h"

#include <cstdio>

namespace tirilo {

namespace {

// A melody file with the services its reader and clock need, as the songbook has them.
struct TMelody {
    // The four services stand before the file that is built from them: members are made in this
    // order and destroyed in reverse, so the file goes first.
    TThreadPeriodicTimer timer;
    TMonotonicTickClock clock;
    TNicePriority priority;
    TRecordedDialogs dialogs;
    TMidiFile file{TClockServices{timer, clock, priority, dialogs}};

    // Sets the name and reads nothing yet; the commands call Load or LoadFromBytes inside their
    // own try block.
    explicit TMelody(const std::string& path) { file.Filename = path; }
};

} // namespace

// Collects the whole JSON text in one string and writes it at the end, so a melody that fails to
// load leaves stdout empty.
int CmdEvents(const TArgs& args)
{
    // A file is read as it is; --song takes the library's melody.
    TToolSong chosen;
    if (!args.file.empty() && args.Has("--song"))
        return UsageError("events nimmt DATEI oder --song ID, nicht beides");
    // With FILE given, ChooseSong is passed by and so are its importers: the bytes on disk go
    // straight to the reader.
    if (args.file.empty())
        if (const int failed = ChooseSong(args, chosen))
            return failed;
    const std::string& name = args.file.empty() ? chosen.Name : args.file;
    TMelody melody(name);
    TMidiFile& midiFile = melody.file;
    try {
        if (args.file.empty())
            midiFile.LoadFromBytes(reinterpret_cast<const uint8_t*>(chosen.Melody.constData()),
                                   static_cast<size_t>(chosen.Melody.size()));
        else
            midiFile.Load();
    } catch (const std::exception& e) {
        return Fail(name + ": " + e.what());
    }
    std::string out;
    out += "{\"FileFormat\": " + std::to_string(static_cast<int>(midiFile.FileFormat()));
    out += ", \"NumberOfTracks\": " + std::to_string(midiFile.NumberOfTracks());
    out += ", \"TicksPerQuarter\": " + std::to_string(midiFile.TicksPerQuarter());
    out += ", \"Bpm\": " + std::to_string(midiFile.Bpm());
    out += ", \"MicrosecondsPerTick\": " + JsonNumber(midiFile.MicrosecondsPerTick());
    out += ", \"Tracks\": [";
    for (size_t t = 0; t < midiFile.Tracks.size(); ++t) {
        out += t ? ",\n  [" : "\n  [";
        const auto& events = midiFile.Tracks[t]->Events;
        for (size_t i = 0; i < events.size(); ++i) {
            const TMidiEvent& e = events[i];
            // The comma goes before each entry except the first, so none trails after the last.
            out += i ? ",\n    " : "\n    ";
            out += "{\"Status\": " + std::to_string(e.Status) + ", \"Data1\": " + std::to_string(e.Data1) +
                   ", \"Data2\": " + std::to_string(e.Data2) + ", \"Text\": " + JsonString(Cp1252ToUtf8(e.Text)) +
                   ", \"DeltaTicks\": " + std::to_string(e.DeltaTicks) + ", \"Time\": " + std::to_string(e.Time) +
                   ", \"NoteLength\": " + std::to_string(e.NoteLength) + "}";
        }
        // A track without events closes on the same line and prints as [].
        out += events.empty() ? "]" : "\n  ]";
    }
    out += midiFile.Tracks.empty() ? "]}\n" : "\n]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// Unlike CmdEvents this goes through ChooseSong in either case, so an outside song file is
// imported first and its lyrics can be shown too.
int CmdLyrics(const TArgs& args)
{
    // The songbook's own silent pass.
    TToolSong chosen;
    if (const int failed = ChooseSong(args, chosen))
        return failed;
    TMelody melody(chosen.Name);
    TMidiFile& midiFile = melody.file;
    TStringList lines;
    std::string lineBuffer;
    // The builder fills lines while the silent pass runs; they are read here only after it has
    // ended.
    TLyricLineBuilder builder(lines, lineBuffer);
    // Set before the pass, because the lines are built during it.
    builder.VerseBreaks = chosen.Song.VersePauses;
    try {
        midiFile.LoadFromBytes(reinterpret_cast<const uint8_t*>(chosen.Melody.constData()),
                               static_cast<size_t>(chosen.Melody.size()));
        // A false result means that the pass did not reach the end; no partial list is printed
        // then, and the exit code is 1.
        if (!RunSilentPass(midiFile, builder))
            return Fail(chosen.Name + ": Die Melodie endet nicht");
    } catch (const std::exception& e) {
        return Fail(chosen.Name + ": " + e.what());
    }
    std::string out = "[";
    // The texts are kept in Windows-1252 and JSON needs UTF-8. Two lines a and b give an opening
    // bracket, "a", a comma, "b" and the closing bracket on a line of its own.
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? ",\n " : "\n ") + JsonString(Cp1252ToUtf8(lines[i]));
    out += lines.empty() ? "]\n" : "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace tirilo
