// The morph's costs: one blend of a cover-page button's picture (162 x 48),
// next to memcpy of the same bytes in the same run, and a whole 251-step morph
// of such a button on the offscreen platform (blend, repaint and event
// dispatch of every step).
//   build/bench/bench_controls_morph
#include "controls/HoverTracker.h"
#include "controls/LumoMorphButton.h"
#include "controls/MorphBlend.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace tirilo {

namespace {

constexpr int kWidth = 162, kHeight = 48;
const std::size_t kBytes = std::size_t(RowSize24(kWidth)) * kHeight;

struct Buffers {
    std::vector<std::uint8_t> start, target, frame;
    Buffers() : start(kBytes), target(kBytes), frame(kBytes)
    {
        std::mt19937 rng(1);
        for (std::size_t i = 0; i < kBytes; ++i) {
            start[i] = std::uint8_t(rng());
            target[i] = std::uint8_t(rng());
        }
    }
};

void Blend(benchmark::State& state)
{
    Buffers b;
    int weight = 1;
    for (auto _ : state) {
        BlendPixels(b.start.data(), b.target.data(), b.frame.data(), kWidth, kHeight, weight);
        benchmark::DoNotOptimize(b.frame.data());
        benchmark::ClobberMemory();
        weight = weight % 31 + 1; // 1..31: every call blends
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(Blend);

// The word-wise lane form, for comparison.
void BlendLanes(benchmark::State& state)
{
    Buffers b;
    int weight = 1;
    for (auto _ : state) {
        BlendPixelsLanes(b.start.data(), b.target.data(), b.frame.data(), kWidth, kHeight, weight);
        benchmark::DoNotOptimize(b.frame.data());
        benchmark::ClobberMemory();
        weight = weight % 31 + 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BlendLanes);

// What the memory allows: copying the frame's bytes.
void Memcpy(benchmark::State& state)
{
    Buffers b;
    for (auto _ : state) {
        std::memcpy(b.frame.data(), b.target.data(), kBytes);
        benchmark::DoNotOptimize(b.frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(Memcpy);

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
    button->MorphPic1().LoadJpeg(Jpeg(kWidth, kHeight, Qt::yellow, Qt::blue));
    button->MorphPic2().LoadJpeg(Jpeg(kWidth, kHeight + 1, Qt::red, Qt::green));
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
