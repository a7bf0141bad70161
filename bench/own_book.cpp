// "Meine Lieder" with a library of 500 own songs, on the offscreen platform
// in an 800 x 600 window:
// - the click on a title to its song ready: the song page with its picture
//   and first lines drawn (the silent pass run), an own song beside a
//   built-in one, two songs taking turns so that every click reads and
//   decodes a picture;
// - turning a double page of the own book (the titles set, the preview of
//   its first title decoded and drawn, the page repainted);
// - the window made (the cover's work before it shows) with 500 own songs
//   and with none: the own book is read only when first shown.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_own_book
// The start of the real program to its cover with 500 own songs:
//   build/bench/bench_own_book --make-library DIR
//   TIRILO_LIBRARY_DIR=DIR bench/start_time.py   (and without, to compare)
#include "app/TTirilo.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"
#include "support/OwnSongs.h"
#include "support/ServiceDoubles.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace tirilo {
namespace {

constexpr int OwnSongs = 500;

// One library folder of 500 songs for every benchmark.
const std::string& LibraryFolder()
{
    static QTemporaryDir folder;
    static const bool made = (GenerateOwnSongs(folder.path().toStdString(), OwnSongs), true);
    (void)made;
    static const std::string path = folder.path().toStdString();
    return path;
}

struct Book : TServiceDoubles {
    TLibrary library;
    std::unique_ptr<TTirilo> form;
    explicit Book(const std::string& folder = LibraryFolder(), bool coverFirst = false)
        : TServiceDoubles({"Synth"}, 800, 600), library(folder)
    {
        TTiriloServices services{midi, settings, screen, dialogs, nullptr, [] {}, timer, clock, priority,
                                 versePause, tempFiles};
        services.Library = &library;
        services.BuildPagesAfterCover = coverFirst;
        form = std::make_unique<TTirilo>(std::move(services));
        form->show();
        QApplication::processEvents();
    }
    // The song page drawn with its picture and first lines.
    void Ready()
    {
        QCoreApplication::sendPostedEvents(); // the silent pass
        form->Pages.Lied1->repaint();
    }
};

void ClickBuiltInTitleToReady(benchmark::State& state)
{
    Book book;
    book.form->Inhaltsverzeichnis();
    TMyLabel* titles[] = {book.form->Pages.Title(1), book.form->Pages.Title(19)};
    int i = 0;
    for (auto _ : state) {
        book.form->Liedstart(titles[i++ % 2]);
        book.Ready();
        state.PauseTiming();
        book.form->zurueckinhalt(nullptr);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ClickBuiltInTitleToReady)->Unit(benchmark::kMillisecond);

void ClickOwnTitleToReady(benchmark::State& state)
{
    Book book;
    book.form->Inhaltsverzeichnis();
    book.form->MeineLieder();
    QApplication::processEvents();
    const std::vector<QWidget*> titles = book.form->OwnBook->ShownTitles();
    int i = 0;
    for (auto _ : state) {
        book.form->Liedstart(titles[static_cast<std::size_t>(i++ % 2)]);
        book.Ready();
        state.PauseTiming();
        book.form->zurueckinhalt(nullptr);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ClickOwnTitleToReady)->Unit(benchmark::kMillisecond);

void TurnOwnPage(benchmark::State& state)
{
    Book book;
    book.form->Inhaltsverzeichnis();
    book.form->MeineLieder();
    QApplication::processEvents();
    TOwnBookPage& own = *book.form->OwnBook;
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % own.PageCount();
        own.Turn(page);
        own.Page->repaint();
    }
    state.counters["pages"] = own.PageCount();
}
BENCHMARK(TurnOwnPage)->Unit(benchmark::kMillisecond);

// The window made and its cover shown: what the start does before the
// cover reaches the screen (the other pages follow it).
void MakeWindow(benchmark::State& state)
{
    static QTemporaryDir empty;
    const std::string folder = state.range(0) ? LibraryFolder() : empty.path().toStdString();
    for (auto _ : state) {
        Book book(folder, true);
        book.form->Pages.Deckblatt->repaint();
        state.PauseTiming();
        book.form.reset();
        state.ResumeTiming();
    }
    state.counters["own_songs"] = state.range(0) ? OwnSongs : 0;
}
BENCHMARK(MakeWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tirilo::RegisterSongbookFonts();
    if (argc == 3 && std::string(argv[1]) == "--make-library") {
        tirilo::GenerateOwnSongs(argv[2], tirilo::OwnSongs);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
