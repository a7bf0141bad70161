// singalong: the real song playback control over a melody file, headless
// (a virtual clock, a device that collects what it is sent, an off-screen
// lyrics display); every step of the song as one JSON object per line.
#include "Commands.h"
#include "Json.h"

#include "base/Cp1252.h"
#include "base/Resources.h"
#include "library/Library.h"
#include "media/Fonts.h"
#include "midi/MidiFile.h"
#include "midiout/MidiOutCollector.h"
#include "midiout/MidiOutput.h"
#include "singalong/HeadlessSong.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SongControl.h"
#include "lists/ListRun.h"
#include "lists/SongLists.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <string>

namespace tirilo {

namespace {

std::string Json(const std::string& cp1252)
{
    return JsonString(Cp1252ToUtf8(cp1252));
}

// Sings `chosen` through the song control and prints its steps; "t" counts
// from `startMs` on, and `endMs` is where the song's end lies on that count.
int SingSong(const TToolSong& chosen, TPlaybackSettings settings, bool childrensKey, std::uint32_t startMs,
             std::uint32_t& endMs)
{
    const std::string& path = chosen.Name;
    if (childrensKey) {
        const std::optional<int> key = ChildrenKeyOf(chosen.Melody);
        if (!key)
            return Fail("tirilo-tool: " + path + ": --key kinder braucht eine Melodie mit Tönen");
        settings.Key = *key;
    }
    TMidiOutCollector device;
    THeadlessSong d(device);
    d.out.Open();
    TSilentSongPage page;
    TSongControl song({d.midi, d.out, d.pause, d.temp, d.box, page});

    uint32_t playedAt = 0;
    bool ready = false, ended = false;
    auto now = [&] { return startMs + (ready ? d.clock.clock.value - playedAt : 0); };
    auto rows = [&] { return "[" + Json(d.box.RowText(0)) + ", " + Json(d.box.RowText(1)) + "]"; };
    auto line = [&](const std::string& fields) {
        const std::string out = "{\"t\": " + std::to_string(now()) + ", " + fields + "}\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    };
    song.OnStep = [&](TSongStep step) {
        switch (step) {
        case TSongStep::Ready:
            if (!ended)
                line("\"event\": \"ready\", \"rows\": " + rows());
            ready = true;
            break;
        case TSongStep::Syllable:
            line("\"event\": \"syllable\", \"syllable\": " + Json(d.box.CurrentSyllable) + ", \"row\": "
                 + (d.box.LineTop == 0 ? "0" : "1") + ", \"left\": " + std::to_string(d.box.TextLeft) + ", \"rows\": " + rows());
            break;
        case TSongStep::VersePause:
            line("\"event\": \"versepause\"");
            break;
        case TSongStep::VerseEnd:
            line("\"event\": \"verseend\", \"rows\": " + rows());
            break;
        case TSongStep::End:
            line("\"event\": \"end\"");
            endMs = now();
            ended = true;
            break;
        }
    };
    try {
        song.SetPlayback(settings);
        song.Liedstart(chosen.Song);
        // Ten milliseconds a tick, as the real timer runs, for at most an hour.
        for (int tick = 0; tick < 360000 && !ended; ++tick) {
            if (!d.clock.dialogs.boxes.empty())
                break;
            d.Step();
            if (ready && !ended && page.play && !d.midi.Playing()) {
                playedAt = d.clock.clock.value;
                song.midiplay();
            }
        }
    } catch (const std::exception& e) {
        return Fail(path + ": " + e.what());
    }
    if (!d.clock.dialogs.boxes.empty())
        return Fail(path + ": " + d.clock.dialogs.boxes.front().text);
    if (!ended)
        return Fail(path + ": Die Melodie endet nicht");
    return 0;
}

// A song list sung in a row: a "song" event as each song begins, its steps,
// and between two songs a "pause" event with the next song; the pause lasts
// as long as the songbook's.
int SingList(const std::string& name, const TPlaybackSettings& settings, bool childrensKey)
{
    TSongList list;
    std::vector<TToolSong> songs;
    if (const int failed = ChooseList(name, list, songs))
        return failed;
    std::uint32_t t = 0;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (i > 0) {
            std::printf("{\"t\": %u, \"event\": \"pause\", \"next\": %s}\n", t, JsonString(songs[i].Song.Id.Text()).c_str());
            t += TListRun::PauseMs;
        }
        std::printf("{\"t\": %u, \"event\": \"song\", \"index\": %zu, \"id\": %s, \"title\": %s}\n", t, i,
                    JsonString(songs[i].Song.Id.Text()).c_str(), JsonString(songs[i].Song.Title).c_str());
        std::fflush(stdout);
        if (const int failed = SingSong(songs[i], settings, childrensKey, t, t))
            return failed;
    }
    return 0;
}

} // namespace

int CmdSingalong(const TArgs& args)
{
    TPlaybackSettings settings;
    std::string problem;
    if (!PlaybackSettingsFrom(args, settings, problem))
        return UsageError(problem);
    if (args.Has("--list") && (args.Has("--song") || !args.file.empty()))
        return UsageError("singalong nimmt --list ohne DATEI und --song");
    const bool childrensKey = args.Text("--key") == ChildrenKeyWord && args.file.empty();

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tirilo-tool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RegisterSongbookFonts();

    if (args.Has("--list"))
        return SingList(args.Text("--list"), settings, childrensKey);
    TToolSong chosen;
    if (const int failed = ChooseSong(args, chosen))
        return failed;
    std::uint32_t endMs = 0;
    return SingSong(chosen, settings, childrensKey, 0, endMs);
}

} // namespace tirilo
