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

} // namespace

int CmdSingalong(const TArgs& args)
{
    TPlaybackSettings settings;
    std::string problem;
    if (!PlaybackSettingsFrom(args, settings, problem)) {
        return UsageError(problem);
    }
    TToolSong chosen;
    if (const int failed = ChooseSong(args, chosen))
        return failed;
    if (args.file.empty() && args.Text("--key") == ChildrenKeyWord) {
        const std::optional<int> key = ChildrenKeyOf(chosen.Melody);
        if (!key)
            return Fail("tirilo-tool: " + chosen.Name + ": --key kinder braucht eine Melodie mit Tönen");
        settings.Key = *key;
    }
    const std::string& path = chosen.Name;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tirilo-tool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RegisterSongbookFonts();

    TMidiOutCollector device;
    THeadlessSong d(device);
    d.out.Open();
    TSilentSongPage page;
    TSongControl song({d.midi, d.out, d.pause, d.temp, d.box, page});

    uint32_t playedAt = 0;
    bool ready = false, ended = false;
    auto rows = [&] { return "[" + Json(d.box.RowText(0)) + ", " + Json(d.box.RowText(1)) + "]"; };
    auto line = [&](const std::string& fields) {
        const std::string out = "{\"t\": " + std::to_string(ready ? d.clock.clock.value - playedAt : 0) + ", " + fields + "}\n";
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

} // namespace tirilo
