// Drawing the pictures at the size they are shown in full screen: a song
// picture (780 x 470 on the page) and a preview (250 x 250) at the scale of
// a 1920 x 1080 screen (1.89) and of a 3840 x 2160 screen (3.79), from their
// vector sources; the compiled JPEG decoded at its own size for comparison.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_art_pictures
#include "app/ArtPictures.h"
#include "app/PageTable.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>

namespace tirilo {
namespace {

QSize Times(QSize size, double factor)
{
    return {int(std::lround(size.width() * factor)), int(std::lround(size.height() * factor))};
}

void DrawAtScale(benchmark::State& state, const char* name, QSize page)
{
    const double scale = state.range(0) / 1000.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ArtPicture(name, Times(page, scale)));
}

void SongPicture(benchmark::State& state) { DrawAtScale(state, "5BILD", {780, 470}); }
void Preview(benchmark::State& state) { DrawAtScale(state, "105BILD", {250, 250}); }
void SongPictureJpeg(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PagePicture("5BILD"));
}

BENCHMARK(SongPicture)->Arg(1895)->Arg(3789)->Unit(benchmark::kMillisecond);
BENCHMARK(Preview)->Arg(1895)->Arg(3789)->Unit(benchmark::kMillisecond);
BENCHMARK(SongPictureJpeg)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
