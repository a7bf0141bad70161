// Every outside MIDI file of the corpus (../shared/corpus/smf beside the
// repository, or $TIRILO_SMF_CORPUS) imports into a melody that keeps the
// songbook's conventions, or is refused with a message naming it; none
// crashes, and none takes longer than a bound that only a hang reaches.
#include "import/MelodyWriter.h"
#include "import/MidiImporter.h"
#include "support/MelodyDialect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <thread>

namespace tirilo {
namespace {

namespace fs = std::filesystem;

// Counted for one file at a time. The wait ends as soon as the import does, so a generous bound
// costs quick files nothing.
constexpr auto HangBound = std::chrono::seconds(60);

// The environment variable wins whenever it is set. A path that is no folder leads to a skipped
// test, not a failed one.
fs::path CorpusFolder()
{
    if (const char* folder = std::getenv("TIRILO_SMF_CORPUS"))
        return folder;
    return fs::path(TIRILO_SOURCE_DIR) / ".." / "shared" / "corpus" / "smf";
}

// Both texts empty means a good import. A refused file has no melody to check, so its fault stays
// empty.
struct TOutcome {
    std::string refusal; // the message; empty when imported
    std::string fault;   // a broken convention of the melody written
};

// Turns an EImportError into a refusal. Another exception leaves through the packaged task and is
// thrown again by result.get() in the test.
TOutcome ImportOne(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    TOutcome outcome;
    try {
        const TImportedSong song = TMidiImporter().Import(bytes, path.string());
        // One longest tick is taken off the room, so a melody whose room falls short by part of a
        // tick still passes.
        const TDialectCheck check = CheckMelodyDialect(song.Melody, TMelodyWriter::RoomAfterVerseMs - TMelodyWriter::LongestTickMs);
        outcome.fault = check.Fault;
        // A negative MelodyChannel means that none was found; the filter is then expected to
        // settle on channel 0.
        if (check.LearnedChannel != (song.MelodyChannel < 0 ? 0 : song.MelodyChannel))
            outcome.fault = "the playback filter takes another melody channel";
    } catch (const EImportError& e) {
        outcome.refusal = e.Message();
    }
    return outcome;
}

TEST(ImportCorpus, EveryFileImportsOrIsRefusedWithAMessage)
{
    const fs::path folder = CorpusFolder();
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder << " (set TIRILO_SMF_CORPUS)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    // A folder that exists but holds no files fails, while a missing folder skips.
    ASSERT_FALSE(files.empty());
    int imported = 0;
    std::map<std::string, int> reasons;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        // The path is copied into the task, because a detached worker can outlive the list of
        // files.
        std::packaged_task<TOutcome()> task([path] { return ImportOne(path); });
        // The future has to be taken before the task is moved into the thread.
        std::future<TOutcome> result = task.get_future();
        std::thread worker(std::move(task));
        if (result.wait_for(HangBound) != std::future_status::ready) {
            // Joining would wait for the hang itself, and destroying a thread that is still
            // joinable would end the program.
            worker.detach();
            FAIL() << "the import does not end";
        }
        worker.join();
        const TOutcome outcome = result.get();
        if (outcome.refusal.empty()) {
            EXPECT_EQ(outcome.fault, "");
            ++imported;
            continue;
        }
        const std::string named = "„" + path.filename().string() + "“ lässt sich nicht als Lied übernehmen: ";
        EXPECT_EQ(outcome.refusal.rfind(named, 0), 0u) << outcome.refusal;
        // The smaller of the two sizes keeps substr from throwing when the message is shorter than
        // the expected beginning.
        std::string reason = outcome.refusal.substr(std::min(named.size(), outcome.refusal.size()));
        if (!reason.empty() && reason.back() == '.')
            reason.pop_back();
        ++reasons[reason];
    }
    std::cout << files.size() << " files: " << imported << " imported";
    for (const auto& [reason, count] : reasons)
        std::cout << ", " << count << " refused (" << reason << ")";
    std::cout << "\n";
}

} // namespace
} // namespace tirilo
