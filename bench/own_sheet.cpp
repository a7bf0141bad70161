// An own song's sheet: the fixture a notation program exported, read as
// written and its LilyPond input written (milliseconds), engraved by
// LilyPond (seconds: why it runs off the window's thread and is kept),
// and the kept engraving read again (what every later printing costs).
#include "import/MusicXmlReader.h"
#include "print/LilyPond.h"
#include "print/OwnSheet.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>

namespace tirilo {
namespace {

std::string Fixture()
{
    std::ifstream in(std::string(TIRILO_SOURCE_DIR) + "/tests/import/fixtures/der-kleine-hase.musicxml",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TNotatedSong Read(const std::string& bytes)
{
    return ReadMusicXmlNotation({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "hase.musicxml");
}

void ReadAndWriteInput(benchmark::State& state)
{
    const std::string bytes = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(LilyPondInput(Transposed(Read(bytes), 2)));
}
BENCHMARK(ReadAndWriteInput)->Unit(benchmark::kMillisecond);

void Engrave(benchmark::State& state)
{
    const QString lilypond = LilyPondProgram();
    if (lilypond.isEmpty()) {
        state.SkipWithError("lilypond is not installed");
        return;
    }
    const std::string input = LilyPondInput(Transposed(Read(Fixture()), 2));
    for (auto _ : state)
        benchmark::DoNotOptimize(EngraveSvg(lilypond, input));
}
BENCHMARK(Engrave)->Unit(benchmark::kMillisecond)->Iterations(3);

void Kept(benchmark::State& state)
{
    const QString lilypond = LilyPondProgram();
    if (lilypond.isEmpty()) {
        state.SkipWithError("lilypond is not installed");
        return;
    }
    QTemporaryDir folder;
    const std::string input = LilyPondInput(Transposed(Read(Fixture()), 2));
    KeptEngraving(folder.path(), 2, input, lilypond);
    for (auto _ : state)
        benchmark::DoNotOptimize(KeptEngraving(folder.path(), 2, input, lilypond));
}
BENCHMARK(Kept)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tirilo

BENCHMARK_MAIN();
