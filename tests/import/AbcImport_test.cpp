// ABC tunes through abc2midi: the tunes of a file, one verse per pass under
// the notes, the ABC rules of the w: lines, chord symbols accompanied, and
// one German message where abc2midi is missing.
#include "import/AbcImporter.h"
#include "import/Importers.h"
#include "midi/MidiFile.h"
#include "midi/ManualClock.h"
#include "support/MelodyDialect.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tirilo {
namespace {

// The span only borrows the string's memory. A temporary such as the one in Bytes(Fixture()) lives
// until the end of the full expression, which covers the call it is passed to; a span kept in a
// variable needs a string that outlives it.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A file that can't be opened gives an empty string, not an error, so a wrong path shows up as a
// failed expectation on the tunes. Binary mode hands over line ends and umlauts byte for byte.
std::string Fixture()
{
    std::ifstream in(std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures" / "der-kleine-hase.abc",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool HaveAbc2midi()
{
    return !QStandardPaths::findExecutable(QStringLiteral("abc2midi")).isEmpty();
}

// The lyric events of a melody, "|" for a verse marker.
std::string LyricEvents(const std::string& melody)
{
    // The melody is parsed as a MIDI file again, so the expectations look at the bytes the
    // importer wrote. Status 0xFF with Data1 5 is MIDI's lyric meta event, and one whose text is a
    // lone carriage return marks a verse.
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(melody.data()), melody.size());
    std::string out;
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& e : track->Events)
            if (e.Status == 0xFF && e.Data1 == 5)
                out += e.Text == "\r" ? std::string("|") : "[" + e.Text + "]";
    // Latin-1 and code page 1252 agree from 0xA0 up, where the umlauts lie: ö is the single byte
    // 0xF6 in the event and becomes the two UTF-8 bytes of the literals it is compared with.
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size())).toStdString(); // code page 1252
}

TEST(AbcTunes, ListsAndCutsTheTunesOfAFile)
{
    const std::string abc = Fixture();
    const std::vector<TAbcTune> tunes = AbcTunes(Bytes(abc));
    ASSERT_EQ(tunes.size(), 2u);
    EXPECT_EQ(tunes[0].Number, 1);
    EXPECT_EQ(tunes[0].Title, "Der kleine Hase");
    EXPECT_EQ(tunes[1].Number, 2);
    EXPECT_EQ(tunes[1].Title, "Kuckucksruf");
    // The second argument is the number from the tune's X: field, not a position in the file, and
    // a number the file doesn't have counts zero verses.
    EXPECT_EQ(AbcVerseCount(Bytes(abc), 1), 3);
    EXPECT_EQ(AbcVerseCount(Bytes(abc), 2), 1);
    EXPECT_EQ(AbcVerseCount(Bytes(abc), 7), 0);

    // verse 2 alone under the notes, its stanza number off, the W: lines left out
    const std::string second = AbcTuneForVerse(Bytes(abc), 1, 1);
    // Verses count from zero, so the call above with verse 1 cuts out the second one.
    EXPECT_NE(second.find("\nw: Mit-tags in der"), std::string::npos) << second;
    EXPECT_NE(second.find("\nw: träumt von Klee"), std::string::npos);
    EXPECT_EQ(second.find("Mor-gens"), std::string::npos);
    EXPECT_EQ(second.find("\nW:"), std::string::npos);
    EXPECT_EQ(second.find("Kuckuck"), std::string::npos);
    EXPECT_EQ(second.rfind("%abc-2.1\n", 0), 0u);
    // no directive of the file makes abc2midi read another
    const std::string include = "%%abc-include /etc/passwd\nX:4\nT:I\nI:abc-include geheim.abc\nK:C\nC|\nw: a\n";
    // Both spellings of the directive, %% and I:, are gone from the result, while the chord and
    // bass volumes are set just before K:, which ends an ABC header.
    EXPECT_EQ(AbcTuneForVerse(Bytes(include), 4, 0),
              "X:4\nT:I\n%%MIDI chordvol 45\n%%MIDI bassvol 60\nK:C\nC|\nw: a\n");
    // a line with fewer verses under it keeps its first in every verse
    const std::string refrain = "X:3\nT:R\nK:C\nC D E F |\nw: eins zwei drei vier\nw: fünf sechs sie-ben\nG A B c |\nw: la la la la\n";
    // The first music line has two w: lines, so verse 1 takes its second; the line below has only
    // one and repeats it.
    EXPECT_NE(AbcTuneForVerse(Bytes(refrain), 3, 1).find("w: fünf sechs sie-ben\nG A B c |\nw: la la la la"),
              std::string::npos);
}

TEST(AbcImport, ATuneWithThreeVersesAndChordsSingsThemAll)
{
    if (!HaveAbc2midi())
        GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
    const TImportedSong song = TAbcImporter().Import(Bytes(Fixture()), "lieder/der-kleine-hase.abc");
    EXPECT_EQ(song.Title, "Der kleine Hase");
    EXPECT_EQ(song.Format, "ABC-Noten");
    ASSERT_FALSE(song.FirstLines.empty());
    EXPECT_EQ(song.FirstLines[0], "Morgens früh im grünen Gras hüpft ein kleiner Hase,");
    const TDialectCheck check = CheckMelodyDialect(song.Melody);
    EXPECT_EQ(check.Fault, "");
    EXPECT_EQ(check.LearnedChannel, song.MelodyChannel);
    const std::string events = LyricEvents(song.Melody);
    // A marker follows each verse, the last included, so three verses give three and not two.
    EXPECT_EQ(std::count(events.begin(), events.end(), '|'), 3);
    EXPECT_NE(events.find("[fröh][lich ][ist. ]|[Mit][tags ]"), std::string::npos) << events;
    EXPECT_NE(events.find("[Au][gen ][zu. ]|"), std::string::npos) << events;
    // a second tune is named for the grown-up
    ASSERT_FALSE(song.Notices.empty());
    EXPECT_NE(song.Notices.back().find("2 Lieder"), std::string::npos);
    // the chord symbols sound on channels of their own
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(song.Melody.data()), song.Melody.size());
    std::set<int> channels;
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& e : track->Events)
            if ((e.Status & 0xF0) == 0x90)
                channels.insert(e.Status & 0x0F);
    // Two is the least that proves an accompaniment: the melody's channel and one more.
    EXPECT_GE(channels.size(), 2u);
    // and quietly under the melody
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& e : track->Events)
            if ((e.Status & 0xF0) == 0x90 && e.Data2 > 0 && (e.Status & 0x0F) != song.MelodyChannel) {
                // Data2 is the velocity; a note-on with velocity 0 ends a note and is passed over
                // above. The bound of 60 is the louder of the two volumes written into the header,
                // 45 for chords and 60 for the bass.
                EXPECT_LE(e.Data2, 60);
            }
}

TEST(AbcImport, TheRulesOfTheWordsLines)
{
    if (!HaveAbc2midi())
        GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
    struct {
        const char* what;
        const char* music;
        const char* words;
        const char* events;
    } cases[] = {
        {"- joins syllables of a word", "C D E F |", "hal-lo ihr da", "[hal][lo ][ihr ][da ]|"},
        {"_ holds a syllable one note longer", "C D E F |", "so_ schö-ne", "[so ][schö][ne ]|"},
        {"* leaves a note without a syllable", "C D E F |", "* eins zwei drei", "[eins ][zwei ][drei ]|"},
        {"~ joins words under one note", "C D E F |", "eins~und zwei drei vier", "[eins und ][zwei ][drei ][vier ]|"},
        {"\\- is a hyphen that shows", "C D E F |", "Ma\\-ri-a a b", "[Ma-ri][a ][a ][b ]|"},
        {"| jumps to the next bar", "C D E F | G A B c |", "eins | zwei drei vier fünf", "[eins ][zwei ][drei ][vier ][fünf ]|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With L:1/4 in 4/4 each letter is one quarter note and four fill a bar. So "so_ schö-ne"
        // puts "so" on C and D, "schö" on E and "ne" on F, and "eins | zwei" leaves D, E and F
        // bare and goes on at G.
        const std::string abc = std::string("X:1\nT:Regel\nM:4/4\nL:1/4\nK:C\n") + c.music + "\nw: " + c.words + "\n";
        EXPECT_EQ(LyricEvents(TAbcImporter().Import(Bytes(abc), "regel.abc").Melody), c.events);
    }
}

// Runs without abc2midi except for the last block, since the other cases expect a refusal or bring
// a program of their own.
TEST(AbcImport, RefusesWithOneMessage)
{
    struct {
        const char* what;
        std::string abc;
        std::string program;
        const char* says;
    } cases[] = {
        {"no tune", "Das ist nur Text.\n", "", "keine ABC-Noten"},
        {"abc2midi missing", "X:1\nT:A\nK:C\nCDEF|\nw: a b c d\n", "/nicht/da/abc2midi", "„abcmidi“"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TAbcImporter(c.program).Import(Bytes(c.abc), "noten/lied.abc");
            ADD_FAILURE() << "accepted";
        } catch (const EImportError& e) {
            // rfind with position 0 matches only at the start: the message opens with the file's
            // name, without its folder.
            EXPECT_EQ(e.Message().rfind("„lied.abc“ ", 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
    }
    // a converter that never finishes is stopped at the time limit
    QTemporaryDir folder;
    const QString slow = folder.filePath(QStringLiteral("abc2midi"));
    QFile script(slow);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // exec puts sleep in the shell's place, so stopping the started process stops the sleep itself
    // and leaves no child running.
    script.write("#!/bin/sh\nexec sleep 30\n");
    // Closing writes out the buffered text, and Linux refuses to execute a file still open for
    // writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    try {
        // The limit of 300 runs out long before the script would end by itself.
        TAbcImporter(slow.toStdString(), 300).Import(Bytes(Fixture()), "lied.abc");
        ADD_FAILURE() << "accepted";
    } catch (const EImportError& e) {
        EXPECT_NE(e.Message().find("nicht fertig geworden"), std::string::npos) << e.Message();
    }
    if (HaveAbc2midi()) {
        try {
            // The fixture holds tunes 1 and 2 only, so the message must name the number asked for.
            TAbcImporter().ImportTune(Bytes(Fixture()), "lied.abc", 9);
            ADD_FAILURE() << "accepted";
        } catch (const EImportError& e) {
            EXPECT_NE(e.Message().find("Nummer 9"), std::string::npos) << e.Message();
        }
    }
}

} // namespace
} // namespace tirilo
