// Faults around a song: the device gone in the middle, a broken resource for
// one song, two songbooks at once.
#include "singalong/SongControl.h"

#include "base/Errors.h"
#include "base/Resources.h"
#include "library/Library.h"
#include "midiout/MidiOutput.h"
#include "singalong/LyricsDisplay.h"
#include "system/PrivateTempDir.h"

#include "support/GuiApplication.h"
#include "singalong/HeadlessSong.h"
#include "support/SmfWriter.h"
#include "support/SongDoubles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tirilo {

namespace {

// Two verses at 120 beats per minute, six seconds in all, a note under each.
QByteArray TwoVerses()
{
    // With 192 ticks to the beat a beat lasts 500 ms: "zwei " falls at tick 192 (500 ms), "drei "
    // at 1152 (3000 ms) and the track's end at 2304 (6000 ms). The tests' running times rest on
    // these numbers.
    TrackData voice;
    voice.Raw(0, {0x90, 60, 100}).Meta(0, 5, "Eins ").Meta(192, 5, "zwei ").Meta(0, 5, "\r").Raw(0, {0x80, 60, 0});
    voice.Raw(960, {0x90, 62, 100}).Meta(0, 5, "drei ").Meta(0, 5, "\r").Raw(192, {0x80, 62, 0}).End(960);
    const Bytes bytes = Concat({Header(0, 1, 192), voice.Chunked()});
    // The constructor copies the data, so the result outlives the local buffer.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

class SongFaults : public ::testing::Test, protected TSongDoubles {
protected:
    SongFaults() : TSongDoubles({"A", "B"}) {}
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    // Stands before song, which is built with it; members are built in order of declaration and
    // destroyed in reverse.
    TSilentSongPage page;
    std::map<std::string, QByteArray> resources;
    // The songs' resources by name.
    TResourceReader resource = [this](const std::string& name) {
        // Looked up at each call, so a test may fill the map after the fixture is built. A name
        // left out plays a missing resource.
        auto it = resources.find(name);
        if (it == resources.end())
            throw EResNotFound("Ressource " + name + " nicht gefunden");
        return it->second;
    };
    TSongControl song{{midi, out, pause, temp, box, page}};
    std::vector<std::string> steps;
    int failedPresses = 0; // buttons whose handler raised: each would be one box

    void SetUp() override
    {
        ASSERT_TRUE(out.Open());
        song.OnStep = [this](TSongStep step) {
            // Indexed by the enum's value, so the order here must follow TSongStep. A syllable is
            // noted by its text instead and never reads the table.
            static const char* names[] = {"ready", "", "pause", "verse", "end"};
            steps.push_back(step == TSongStep::Syllable ? box.CurrentSyllable : names[static_cast<int>(step)]);
        };
    }
    void Run(int milliseconds)
    {
        // One step for each 10 ms begun: Run(600) makes 60 steps, Run(25) would make 3.
        for (int t = 0; t < milliseconds; t += 10)
            Step();
    }
    void Press(void (TSongControl::*button)())
    {
        try {
            (song.*button)();
        } catch (const std::exception&) {
            ++failedPresses;
        }
    }
};

} // namespace

TEST_F(SongFaults, DeviceGoneMidSongTheLyricsRunOnWithOneMessage)
{
    resources = {{"1Bild", LoadResource("1BILD")}, {"1Sound", TwoVerses()}};
    song.Liedstart(BuiltInSong(1, resource));
    Run(20);
    Press(&TSongControl::midiplay);
    Run(600); // "Eins" and "zwei" sung
    system.Unplug(0);
    // More than the 5400 ms of song left, so the second verse's note falls due without the device
    // and the end is still reached.
    Run(7000);
    EXPECT_EQ(steps, (std::vector<std::string>{"ready", "Eins ", "zwei ", "pause", "verse", "drei ", "pause", "verse",
                                               "end", "ready"}));
    // One message, not one more at every silencing of the device (end of the
    // song, end of the silent pass, pause, stop, back).
    ASSERT_EQ(clock.dialogs.boxes.size(), 1u);
    // Only the beginning is compared, as the text goes on in the brackets. The ASSERT above keeps
    // the index from reaching into an empty list.
    EXPECT_EQ(clock.dialogs.boxes[0].text.rfind("Das Lied läuft ohne Ton weiter (", 0), 0u)
        << clock.dialogs.boxes[0].text;
    // The song can be played, paused, stopped and left again, silently.
    Press(&TSongControl::midiplay);
    // Stops short of "zwei " at 500 ms, so the second press meets a song still under way.
    Run(300);
    Press(&TSongControl::midiplay);
    Press(&TSongControl::midistop);
    Press(&TSongControl::zurueckinhalt);
    EXPECT_FALSE(midi.Playing());
    EXPECT_TRUE(page.play);
    EXPECT_EQ(clock.dialogs.boxes.size(), 1u);
    EXPECT_EQ(failedPresses, 0);
}

TEST_F(SongFaults, ABrokenResourceOfOneSongLeavesTheOthersWorking)
{
    const QByteArray picture = LoadResource("1BILD");
    const QByteArray melody = TwoVerses();
    // The five bytes cut from song 1 are its end-of-track event: two for the delta 960 (87 40),
    // then FF 2F 00. The header of song 4 needs its length of 14 given, since a plain C string
    // would end at the first zero byte.
    resources = {
        {"1Bild", picture}, {"1Sound", melody.left(melody.size() - 5)},      // melody cut short
        {"2Bild", picture.left(picture.size() / 2)}, {"2Sound", melody},     // picture cut short
        {"3Bild", picture},                                                  // melody missing
        {"4Bild", picture}, {"4Sound", QByteArray("MThd\0\0\0\6\0\0\0\1\0\0", 14)}, // division 0
        {"5Bild", picture}, {"5Sound", melody},
    };
    // Beginnings of the messages for songs 1 to 4, in that order.
    const std::string expected[] = {"Versuch hinter dem Dateiende zu lesen", "JPEG-Fehler #", "Ressource 3Sound",
                                    "Gleitkommadivision durch Null"};
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE(number);
        try {
            song.Liedstart(BuiltInSong(number, resource));
            ADD_FAILURE() << "started";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(expected[number - 1], 0), 0u) << e.what();
        }
        // After a failed start both buttons must still work without raising; the count is never
        // reset, so it covers the earlier rounds too.
        Press(&TSongControl::midiplay);
        Press(&TSongControl::zurueckinhalt);
        EXPECT_EQ(failedPresses, 0);

        // Drops the steps of the round before, or the second round would count two ends.
        steps.clear();
        // The same control, page and temp directory that just met the failure must carry a whole
        // song.
        song.Liedstart(BuiltInSong(5, resource));
        Run(20);
        Press(&TSongControl::midiplay);
        Run(7000);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "end"), 1);
        Press(&TSongControl::zurueckinhalt);
        // Leaving the song must have removed its melody file.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(temp.FilePath("elbm"))));
    }
    // The failures arrived as exceptions from Liedstart; none was also shown in a box.
    EXPECT_TRUE(clock.dialogs.boxes.empty());
}

TEST(TwoSongbooks, EachKeepsItsOwnMelodyFile)
{
    // Declared first, so it is removed last, after both directories inside it.
    QTemporaryDir base;
    TPrivateTempDir first(base.path().toStdString()), second(base.path().toStdString());
    EXPECT_NE(first.Path(), second.Path());
    first.WriteFile("elbm", "first");
    second.WriteFile("elbm", "second");
    // Same file name in both directories: deleting it in one must leave the other's content whole.
    EXPECT_TRUE(first.DeleteFile("elbm"));
    QFile other(QString::fromStdString(second.FilePath("elbm")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "second");
}

} // namespace tirilo
