// events and lyrics: what the reader and the lyric line builder make of a melody.
#include "Commands.h"

#include "base/Cp1252.h"
#include "base/Errors.h"
#include "midi/MidiFile.h"
#include "singalong/LyricLineBuilder.h"
#include "singalong/SilentPass.h"
#include "system/PeriodicTimer.h"
#include "system/Priority.h"
#include "system/TickClock.h"

#include "support/RecordedDialogs.h"


#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tirilo {

namespace {

std::string JsonString(const std::string& utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    std::ostringstream s;
    s.precision(17);
    s << value;
    return s.str();
}

int Fail(const std::string& message)
{
    std::cerr << message << '\n';
    return 1;
}

} // namespace

int CmdEvents(const Args& args)
{
    if (args.size() != 1)
        return Fail("usage: tirilo-tool events FILE");
    TThreadPeriodicTimer timer;
    TMonotonicTickClock clock;
    TNicePriority priority;
    TRecordedDialogs dialogs;
    TMidiFile midiFile({timer, clock, priority, dialogs});
    midiFile.Filename = args[0];
    try {
        midiFile.Load();
    } catch (const std::exception& e) {
        return Fail(e.what());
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
            out += i ? ",\n    " : "\n    ";
            out += "{\"Status\": " + std::to_string(e.Status) + ", \"Data1\": " + std::to_string(e.Data1) +
                   ", \"Data2\": " + std::to_string(e.Data2) + ", \"Text\": " + JsonString(Cp1252ToUtf8(e.Text)) +
                   ", \"DeltaTicks\": " + std::to_string(e.DeltaTicks) + ", \"Time\": " + std::to_string(e.Time) +
                   ", \"NoteLength\": " + std::to_string(e.NoteLength) + "}";
        }
        out += events.empty() ? "]" : "\n  ]";
    }
    out += midiFile.Tracks.empty() ? "]}\n" : "\n]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int CmdLyrics(const Args& args)
{
    std::string path;
    int song = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--song" && i + 1 < args.size())
            song = std::atoi(args[++i].c_str());
        else if (path.empty())
            path = args[i];
        else
            return Fail("usage: tirilo-tool lyrics FILE [--song N]");
    }
    if (path.empty())
        return Fail("usage: tirilo-tool lyrics FILE [--song N]");

    // The songbook's own silent pass.
    TThreadPeriodicTimer timer;
    TMonotonicTickClock clock;
    TNicePriority priority;
    TRecordedDialogs dialogs;
    TMidiFile midiFile({timer, clock, priority, dialogs});
    midiFile.Filename = path;
    TStringList lines;
    std::string lineBuffer;
    TLyricLineBuilder builder(lines, lineBuffer);
    builder.SongNumber = song;
    try {
        midiFile.Load();
        if (!RunSilentPass(midiFile, builder))
            return Fail("Die Melodie endet nicht");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    std::string out = "[";
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? ",\n " : "\n ") + JsonString(Cp1252ToUtf8(lines[i]));
    out += lines.empty() ? "]\n" : "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace tirilo
