// The library with a family's 500 own songs (generated once into a
// temporary folder, or into the folder named by TIRILO_BENCH_LIBRARY for
// other measurements, e.g. start_time.py with TIRILO_LIBRARY_DIR):
//   - making the library at start (the own book is not read then),
//   - reading the own book's index on first use, all 500 folders,
//   - the heap the own book holds once read (counter "held_MB"),
//   - finding a song by id, reading an own song's melody and preview.
// Usage: build/bench/bench_library [--benchmark_filter=...]
//        TIRILO_BENCH_LIBRARY=/tmp/lieder500 build/bench/bench_library --generate-only
#include "library/Library.h"
#include "media/Fonts.h"

#include "support/CountingAllocator.h"
#include "support/GuiApplication.h"
#include "support/OwnSongs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace tirilo {
namespace {

constexpr int OwnSongs = 500;

const std::string& Folder()
{
    static std::unique_ptr<QTemporaryDir> temp;
    static std::string folder;
    if (folder.empty()) {
        const QByteArray chosen = qgetenv("TIRILO_BENCH_LIBRARY");
        if (!chosen.isEmpty()) {
            folder = chosen.toStdString();
        } else {
            temp = std::make_unique<QTemporaryDir>();
            folder = temp->path().toStdString() + "/lieder";
        }
        if (QDir(QString::fromStdString(folder)).isEmpty())
            GenerateOwnSongs(folder, OwnSongs);
    }
    return folder;
}

void BM_LibraryAtStart(benchmark::State& state)
{
    const std::string& folder = Folder();
    for (auto _ : state) {
        TLibrary library(folder);
        benchmark::DoNotOptimize(library.BuiltInBook().Songs.data());
    }
}
BENCHMARK(BM_LibraryAtStart)->Unit(benchmark::kMicrosecond);

void BM_OwnBookFirstRead(benchmark::State& state)
{
    const std::string& folder = Folder();
    std::size_t songs = 0;
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<TLibrary>(folder);
        StartCountingAllocations();
        state.ResumeTiming();
        songs = library->OwnBook().Songs.size();
        state.PauseTiming();
        held = static_cast<double>(CountedBytesHeld()) / (1 << 20);
        StopCountingAllocations();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["songs"] = static_cast<double>(songs);
    state.counters["held_MB"] = held;
}
BENCHMARK(BM_OwnBookFirstRead)->Unit(benchmark::kMillisecond);

void BM_FindOwnSong(benchmark::State& state)
{
    TLibrary library(Folder());
    const TSongId last = library.OwnBook().Songs.back().Id;
    for (auto _ : state)
        benchmark::DoNotOptimize(library.Find(last));
}
BENCHMARK(BM_FindOwnSong)->Unit(benchmark::kMicrosecond);

void BM_OwnSongMelodyAndPreview(benchmark::State& state)
{
    TLibrary library(Folder());
    const TSong& song = library.OwnBook().Songs[OwnSongs / 2];
    for (auto _ : state) {
        benchmark::DoNotOptimize(song.Melody().size());
        benchmark::DoNotOptimize(song.Preview().size());
    }
}
BENCHMARK(BM_OwnSongMelodyAndPreview)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    tirilo::EnsureGuiApplication();
    tirilo::RegisterSongbookFonts(tirilo::SongbookFace, nullptr);
    if (argc > 1 && std::strcmp(argv[1], "--generate-only") == 0) {
        std::printf("%s\n", tirilo::Folder().c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
