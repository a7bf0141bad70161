// From the pointer entering a title to its preview drawn: the enter handler
// (highlight, read and decode the 250 x 250 preview, put it into the info
// area) and the immediate repaint of the preview, on the offscreen platform.
// Titles 2 and 5 take turns, so every entry decodes. For comparison, the
// entry of the title whose preview is shown (no decode).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_pages_hover
#include "app/TTirilo.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"
#include "support/ServiceDoubles.h"
#include "system/PrivateTempDir.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace tirilo {
namespace {

struct Book : TServiceDoubles {
    TTirilo form{{midi, settings, screen, dialogs, nullptr, [] {}, timer, clock, priority, versePause, tempFiles}};
    Book() : TServiceDoubles({"Synth"}, 800, 600)
    {
        form.show();
        form.Inhaltsverzeichnis();
        QApplication::processEvents();
    }
};

void EnterTitleToPreviewDrawn(benchmark::State& state)
{
    Book book;
    TMyLabel* titles[] = {book.form.Pages.Title(2), book.form.Pages.Title(5)};
    int i = 0;
    for (auto _ : state) {
        TMyLabel* title = titles[i++ % 2];
        book.form.mousedrueber(title);
        book.form.Pages.Image4->repaint();
        book.form.mouserunter(title);
    }
}
BENCHMARK(EnterTitleToPreviewDrawn)->Unit(benchmark::kMillisecond);

void EnterTitleAlreadyShown(benchmark::State& state)
{
    Book book;
    TMyLabel* title = book.form.Pages.Title(2);
    for (auto _ : state) {
        book.form.mousedrueber(title);
        book.form.Pages.Image4->repaint();
        book.form.mouserunter(title);
    }
}
BENCHMARK(EnterTitleAlreadyShown)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tirilo::RegisterSongbookFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
