// Import of a karaoke file as the add-song dialog does it (bytes to the
// melody written): a generated Soft Karaoke file of 5 minutes with 16
// instrument tracks, words on a track of their own and a tempo map. The
// budget is 50 ms an import.
#include "import/MidiImporter.h"

#include "support/SmfWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace tirilo {

namespace {

constexpr int TicksPerQuarter = 480;
constexpr int Quarters = 600;      // 5 minutes at 120 quarters a minute
constexpr int Tracks = 16;         // channels 1 to 16, the drums on 10
constexpr int VerseSyllables = 48; // a verse, then two bars without words

Bytes MakeKaraoke(std::size_t& events)
{
    events = 0;
    TrackData head;
    head.Meta(0, 1, "@KMIDI KARAOKE FILE").Meta(0, 1, "@V0100").Meta(0, 1, "@TDer lange Weg").Meta(0, 1, "@LGERM");
    // The tempo wavers a little every bar: a tempo map of 150 changes.
    for (int bar = 0; bar < Quarters / 4; ++bar)
        head.Tempo(bar == 0 ? 0 : 4 * TicksPerQuarter, bar % 2 ? 480000 : 520000);
    head.End();
    events += 5 + Quarters / 4;
    TrackData words;
    words.Meta(0, 3, "Words");
    const char* const syllables[] = {" Ü", "ber ", "Berg", " und", " Tal", "/geht", " der", " Weg"};
    int syllable = 0;
    std::uint32_t delta = 0;
    Bytes file;
    // The melody: eighths, one syllable each, two bars of rest after a verse.
    TrackData melody;
    melody.Raw(0, {0xC0, 73});
    std::uint32_t melodyDelta = 0;
    for (int eighth = 0; eighth < Quarters * 2; ++eighth) {
        const bool rest = eighth % (VerseSyllables + 16) >= VerseSyllables;
        if (rest) {
            delta += TicksPerQuarter / 2;
            melodyDelta += TicksPerQuarter / 2;
            continue;
        }
        const char* text = syllables[syllable++ % 8];
        if (eighth % (VerseSyllables + 16) == 0)
            text = "\\Ü";
        words.Meta(delta, 1, text);
        delta = TicksPerQuarter / 2;
        const std::uint8_t key = static_cast<std::uint8_t>(60 + eighth % 12);
        melody.Raw(melodyDelta, {0x90, key, 100}).Raw(TicksPerQuarter / 2 - 10, {0x80, key, 0});
        melodyDelta = 10;
        events += 3;
    }
    words.End();
    melody.End();
    file = Concat({Header(1, Tracks + 2, TicksPerQuarter), head.Chunked(), words.Chunked(), melody.Chunked()});
    // The accompaniment: sixteenths on every other channel, with running status.
    for (int channel = 1; channel < Tracks; ++channel) {
        TrackData voice;
        const auto status = static_cast<std::uint8_t>(0x90 | channel);
        voice.Raw(0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(channel * 5)});
        voice.Raw(0, {static_cast<std::uint8_t>(0xB0 | channel), 7, 80});
        for (int n = 0; n < Quarters * 4; ++n) {
            const auto key = static_cast<std::uint8_t>(36 + (n * 5 + channel) % 40);
            voice.Raw(0, {status, key, 70}).Raw(TicksPerQuarter / 4, {key, 0});
        }
        voice.End();
        events += 3 + Quarters * 8;
        file = Concat({file, voice.Chunked()});
    }
    return file;
}

void BM_ImportKaraoke(benchmark::State& state)
{
    std::size_t events = 0;
    const Bytes file = MakeKaraoke(events);
    const TMidiImporter importer;
    std::size_t written = 0;
    for (auto _ : state) {
        TImportedSong song = importer.Import(file, "der-lange-weg.kar");
        written = song.Melody.size();
        benchmark::DoNotOptimize(song);
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1024;
    state.counters["melody_KB"] = static_cast<double>(written) / 1024;
}
BENCHMARK(BM_ImportKaraoke)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tirilo

BENCHMARK_MAIN();
