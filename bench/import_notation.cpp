// Import of notation as the add-song dialog does it (bytes to the melody
// written). Budgets: a 4-page MusicXML song with 5 verses 50 ms, the same
// as .mxl 80 ms, an ABC tune of 3 verses 150 ms with abc2midi's runs.
// The MusicXML song is written the way notation programs export: a voice
// with 5 verses under its 96 bars and a piano part of two staves with
// chords under it, layout attributes on every note, chord symbols.
#include "import/AbcImporter.h"
#include "import/MusicXmlImporter.h"

#include <benchmark/benchmark.h>

#include <QStandardPaths>

#include <zip.h>

#include <string>

namespace tirilo {
namespace {

// Builds synthetic scores in memory and times how long the importers take to read them. MakeScore
// assembles the MusicXML text from Note fragments, Zip packs that same text into a compressed
// archive, and ThreeVerses supplies a short ABC tune. Every benchmark prepares its input and its
// importer before the timed loop, so an iteration covers just the importer call on a byte view of
// a string that stays alive. The ABC cases depend on an external program and skip themselves when
// it is not found.
constexpr int Bars = 96;
constexpr int Verses = 5;

// Returns one note element. The optional chord mark goes before the pitch and the lyrics after the
// staff, because MusicXML fixes the order of a note's children. With chord set, the note starts
// together with the one before it instead of advancing the time.
std::string Note(const char* step, int octave, int duration, int voice, int staff, bool chord,
                 const std::string& lyrics = "")
{
    return std::string("<note default-x=\"83.17\" default-y=\"-20.00\">") + (chord ? "<chord/>" : "") +
           "<pitch><step>" + step + "</step><octave>" + std::to_string(octave) + "</octave></pitch><duration>" +
           std::to_string(duration) + "</duration><voice>" + std::to_string(voice) +
           "</voice><type>quarter</type><stem>up</stem><staff>" + std::to_string(staff) + "</staff>" + lyrics +
           "</note>\n";
}

std::string MakeScore()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE score-partwise PUBLIC "
                      "\"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                      "<score-partwise version=\"3.1\"><work><work-title>Das lange Lied</work-title></work>"
                      "<part-list><score-part id=\"P1\"><part-name>Gesang</part-name><midi-instrument id=\"P1-I1\">"
                      "<midi-channel>1</midi-channel><midi-program>53</midi-program></midi-instrument></score-part>"
                      "<score-part id=\"P2\"><part-name>Klavier</part-name><midi-instrument id=\"P2-I1\">"
                      "<midi-channel>2</midi-channel><midi-program>1</midi-program></midi-instrument></score-part>"
                      "</part-list>\n<part id=\"P1\">\n";
    // The eighth entry repeats C, and the melody stays in octave 4, so index 7 gives the same
    // pitch as index 0. The harmony and the piano take their index modulo 7 and never reach it.
    const char* steps[] = {"C", "D", "E", "F", "G", "A", "B", "C"};
    for (int bar = 0; bar < Bars; ++bar) {
        xml += "<measure number=\"" + std::to_string(bar + 1) + "\" width=\"231.54\">";
        // Divisions of 1 make a quarter note last 1, so the four beats below fill a 4/4 bar
        // exactly.
        if (bar == 0)
            xml += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                   "<beat-type>4</beat-type></time></attributes><sound tempo=\"100\"/>";
        xml += "<harmony><root><root-step>" + std::string(steps[bar % 7]) + "</root-step></root><kind>major</kind></harmony>";
        for (int beat = 0; beat < 4; ++beat) {
            // Two beats share one word: even beats begin it with "Sil", odd beats end it with
            // "ne". The verses differ only in their number, giving 96 x 4 x 5 = 1920 lyric
            // elements.
            std::string lyrics;
            for (int verse = 1; verse <= Verses; ++verse)
                lyrics += "<lyric number=\"" + std::to_string(verse) + "\" default-x=\"6.58\" default-y=\"-40.00\">"
                          "<syllabic>" + (beat % 2 ? "end" : "begin") + "</syllabic><text>" +
                          (beat % 2 ? "ne" : "Sil") + "</text></lyric>";
            xml += Note(steps[(bar + beat) % 8], 4, 1, 1, 1, false, lyrics);
        }
        xml += "</measure>\n";
    }
    xml += "</part>\n<part id=\"P2\">\n";
    for (int bar = 0; bar < Bars; ++bar) {
        xml += "<measure number=\"" + std::to_string(bar + 1) + "\">";
        if (bar == 0)
            xml += "<attributes><divisions>1</divisions><staves>2</staves></attributes>";
        // A triad on every beat: only the first note advances the time, the other two carry the
        // chord mark. In bar index 5 the indices are 5, 0 and 2, so A, C and E.
        for (int beat = 0; beat < 4; ++beat) {
            xml += Note(steps[bar % 7], 4, 1, 1, 1, false) + Note(steps[(bar + 2) % 7], 4, 1, 1, 1, true) +
                   Note(steps[(bar + 4) % 7], 4, 1, 1, 1, true);
        }
        // The four chords have moved the position to the end of the bar. Going back 4 divisions
        // lets the bass note on the second staff start at the bar's beginning and last all of it.
        xml += "<backup><duration>4</duration></backup>" + Note(steps[bar % 7], 2, 4, 5, 2, false);
        xml += "</measure>\n";
    }
    return xml + "</part></score-partwise>\n";
}

// Writes the archive into a growing libzip memory source instead of a file, then copies the
// finished bytes out.
std::string Zip(const std::string& score)
{
    // The path named here must equal the name of the second entry added below, since a reader
    // finds the score through it.
    const std::string container = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"lied.musicxml\"/>"
                                  "</rootfiles></container>";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The opened archive takes over the source and zip_close releases it; this extra reference
    // keeps the written bytes readable afterwards.
    zip_source_keep(archive);
    zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
    // The 0 before the error argument tells libzip not to free the buffer. It does not copy it
    // either and reads it only in zip_close, so container and score must live until then.
    zip_file_add(zip, "META-INF/container.xml", zip_source_buffer_create(container.data(), container.size(), 0, &error), 0);
    zip_file_add(zip, "lied.musicxml", zip_source_buffer_create(score.data(), score.size(), 0, &error), 0);
    zip_close(zip);
    std::string bytes;
    zip_source_open(archive);
    // The position at the end gives the size for the string; the source must be rewound before
    // reading.
    zip_source_seek(archive, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(archive)));
    zip_source_seek(archive, 0, SEEK_SET);
    zip_source_read(archive, bytes.data(), bytes.size());
    zip_source_close(archive);
    // Drops the reference taken by zip_source_keep.
    zip_source_free(archive);
    return bytes;
}

// A view without a copy: the string must outlive every use of the span.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void MusicXml(benchmark::State& state)
{
    const std::string score = MakeScore();
    const TMusicXmlImporter importer;
    for (auto _ : state)
        benchmark::DoNotOptimize(importer.Import(Bytes(score), "lied.musicxml"));
    state.counters["kB"] = static_cast<double>(score.size()) / 1024;
}
BENCHMARK(MusicXml)->Unit(benchmark::kMillisecond);

void Mxl(benchmark::State& state)
{
    const std::string zip = Zip(MakeScore());
    const TMusicXmlImporter importer;
    for (auto _ : state)
        benchmark::DoNotOptimize(importer.Import(Bytes(zip), "lied.mxl"));
    // The size of the compressed archive, not of the score inside it.
    state.counters["kB"] = static_cast<double>(zip.size()) / 1024;
}
BENCHMARK(Mxl)->Unit(benchmark::kMillisecond);

// Each lyric line has one syllable per note of the music line above it: 13 for the first, 14 for
// the second, where "zwölf" takes the extra note. The tilde joins the verse number to its first
// word, so that "1." does not use up a note of its own.
std::string ThreeVerses()
{
    return "X:1\nT:Drei Strophen\nM:4/4\nL:1/4\nQ:1/4=96\nK:G\n"
                            "\"G\"G G A B | \"C\"c B A2 | \"G\"B B A G | \"D7\"A2 D2 |\n"
                            "w: 1.~Eins zwei drei vier fünf sechs sie-ben acht neun zehn el-f\n"
                            "w: 2.~Eins zwei drei vier fünf sechs sie-ben acht neun zehn el-f\n"
                            "w: 3.~Eins zwei drei vier fünf sechs sie-ben acht neun zehn el-f\n"
                            "\"G\"G G A B | \"G\"d c B2 | \"Am\"A A \"D7\"B c | \"G\"B A G2 |]\n"
                            "w: Eins zwei drei vier fünf sechs sie-ben acht neun zehn el-f zwölf\n"
                            "w: Eins zwei drei vier fünf sechs sie-ben acht neun zehn el-f zwölf\n"
                            "w: Eins zwei drei vier fünf sechs sie-ben acht neun zehn el-f zwölf\n";
}

void Abc(benchmark::State& state)
{
    // Looked up once before the loop, so the search of the path is not part of the measured time.
    if (QStandardPaths::findExecutable(QStringLiteral("abc2midi")).isEmpty()) {
        state.SkipWithError("abc2midi (package abcmidi) is not installed");
        return;
    }
    const std::string abc = ThreeVerses();
    const TAbcImporter importer;
    for (auto _ : state)
        benchmark::DoNotOptimize(importer.Import(Bytes(abc), "lied.abc"));
}
BENCHMARK(Abc)->Unit(benchmark::kMillisecond);

// The same tune as written, for its sheet or its MusicXML: the same runs of abc2midi.
void AbcNotation(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("abc2midi")).isEmpty()) {
        state.SkipWithError("abc2midi (package abcmidi) is not installed");
        return;
    }
    const std::string abc = ThreeVerses();
    const TAbcImporter importer;
    for (auto _ : state)
        benchmark::DoNotOptimize(importer.Notation(Bytes(abc), "lied.abc", 1));
}
BENCHMARK(AbcNotation)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tirilo

// The registrations above run as static initialisers, so main finds them all and only has to apply
// options such as a filter.
BENCHMARK_MAIN();
