// The morph's costs: one blend of a cover-page button's picture (162 x 48),
// next to memcpy of the same bytes in the same run, and a whole 251-step morph
// of such a button on the offscreen platform (blend, repaint and event
// dispatch of every step).
//
// Bandwidth is the frame's bytes per second for both: the blend reads two
// pictures and writes the frame, memcpy reads one and writes it, over the
// same buffers. At 162 x 48 the blend's three pictures (70 KB) exceed the
// first-level data cache of the development machine (48 KB) while memcpy's
// two (47 KB) fit, so in a loop the blend runs from the second-level cache
// and memcpy from the first. BlendToMemcpy measures the two in alternating
// batches, so that a machine busy with other work slows both alike, and
// reports the median ratio; its `rows:16` case is the same on a third of the
// height, where all three pictures fit the first-level cache.
//   build/bench/bench_controls_morph
#include "controls/Bitmap24.h"
#include "controls/HoverTracker.h"
#include "controls/LumoMorphButton.h"
#include "controls/MorphBlend.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace tirilo {

namespace {

constexpr int ButtonWidth = 162, ButtonHeight = 48;
const std::size_t ButtonBytes = std::size_t(RowSize24(ButtonWidth)) * ButtonHeight;

// The button's own bitmaps, allocated once for every case so that the blend
// and memcpy work on the very same addresses.
struct Buffers {
    TBitmap24 startBitmap, targetBitmap, frameBitmap;
    std::uint8_t *start, *target, *frame;
    Buffers()
    {
        for (TBitmap24* b : {&startBitmap, &targetBitmap, &frameBitmap})
            b->SetSize(ButtonWidth, ButtonHeight);
        start = startBitmap.Bits();
        target = targetBitmap.Bits();
        frame = frameBitmap.Bits();
        std::mt19937 rng(1);
        for (std::size_t i = 0; i < ButtonBytes; ++i) {
            start[i] = std::uint8_t(rng());
            target[i] = std::uint8_t(rng());
        }
    }
};

Buffers& Shared()
{
    static Buffers buffers;
    return buffers;
}

void Blend(benchmark::State& state)
{
    Buffers& b = Shared();
    int weight = 1;
    for (auto _ : state) {
        BlendPixels(b.start, b.target, b.frame, ButtonWidth, ButtonHeight, weight);
        benchmark::DoNotOptimize(b.frame);
        benchmark::ClobberMemory();
        weight = weight % 31 + 1; // 1..31: every call blends
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ButtonBytes));
}
BENCHMARK(Blend);

// The word-wise lane form, for comparison.
void BlendLanes(benchmark::State& state)
{
    Buffers& b = Shared();
    int weight = 1;
    for (auto _ : state) {
        BlendPixelsLanes(b.start, b.target, b.frame, ButtonWidth, ButtonHeight, weight);
        benchmark::DoNotOptimize(b.frame);
        benchmark::ClobberMemory();
        weight = weight % 31 + 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ButtonBytes));
}
BENCHMARK(BlendLanes);

// What the memory allows: copying the frame's bytes.
void Memcpy(benchmark::State& state)
{
    Buffers& b = Shared();
    for (auto _ : state) {
        std::memcpy(b.frame, b.target, ButtonBytes);
        benchmark::DoNotOptimize(b.frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ButtonBytes));
}
BENCHMARK(Memcpy);

// Blend and memcpy of the same `rows` rows of the same buffers in alternating
// batches of 1000 calls (each settles into its own cache state within a
// batch); ratio_pct is the median of memcpy's time over the blend's time per
// pair of batches, the bandwidths are the medians of each.
void BlendToMemcpy(benchmark::State& state)
{
    Buffers& b = Shared();
    const int rows = int(state.range(0));
    const std::size_t bytes = std::size_t(RowSize24(ButtonWidth)) * rows;
    constexpr int CallsPerRun = 1000;
    std::vector<double> ratios, blendRates, copyRates;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        int weight = 1;
        const auto t0 = Clock::now();
        for (int k = 0; k < CallsPerRun; ++k) {
            BlendPixels(b.start, b.target, b.frame, ButtonWidth, rows, weight);
            benchmark::DoNotOptimize(b.frame);
            benchmark::ClobberMemory();
            weight = weight % 31 + 1;
        }
        const auto t1 = Clock::now();
        for (int k = 0; k < CallsPerRun; ++k) {
            std::memcpy(b.frame, b.target, bytes);
            benchmark::DoNotOptimize(b.frame);
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        const double blendSeconds = std::chrono::duration<double>(t1 - t0).count();
        const double copySeconds = std::chrono::duration<double>(t2 - t1).count();
        ratios.push_back(copySeconds / blendSeconds);
        blendRates.push_back(double(bytes) * CallsPerRun / blendSeconds / 1e9);
        copyRates.push_back(double(bytes) * CallsPerRun / copySeconds / 1e9);
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ratio_pct"] = 100 * median(ratios);
    state.counters["blend_GBps"] = median(blendRates);
    state.counters["memcpy_GBps"] = median(copyRates);
}
BENCHMARK(BlendToMemcpy)->ArgName("rows")->Arg(ButtonHeight)->Arg(16)->Iterations(300)->Unit(benchmark::kMillisecond);

QByteArray Jpeg(int w, int h, QColor a, QColor b)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(a);
    QPainter(&img).fillRect(0, 0, w / 2, h, b);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "jpeg").write(img);
    return bytes;
}

// One enter or one leave of a cover-page button: 251 steps at rate 250.
void WholeMorph(benchmark::State& state)
{
    const bool in = state.range(0) == 1;
    THoverTracker tracker(*qApp);
    QWidget window;
    window.resize(300, 100);
    auto* button = new TLumoMorphButton(&tracker, &window);
    button->SetStretchToFit(false);
    button->MorphPic1().LoadJpeg(Jpeg(ButtonWidth, ButtonHeight, Qt::yellow, Qt::blue));
    button->MorphPic2().LoadJpeg(Jpeg(ButtonWidth, ButtonHeight + 1, Qt::red, Qt::green));
    button->move(10, 10);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        if (in) {
            button->MorphIn();
        } else {
            state.PauseTiming();
            button->MorphIn();
            state.ResumeTiming();
            button->MorphOut();
        }
    }
    state.SetLabel(in ? "MorphIn, 251 steps" : "MorphOut, 251 steps");
}
BENCHMARK(WholeMorph)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tirilo

int main(int argc, char** argv)
{
    using namespace tirilo;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
