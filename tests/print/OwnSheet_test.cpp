// The LilyPond input of an own song's sheet, written from its notated
// model: every text escaped (hostile words engrave as words and run
// nothing), the notes, key and chords moved to the chosen key, values,
// tuplets, ties and the upbeat as written, chord and key names the German
// way; and the fixture a notation program exported, engraved in two keys.
#include "import/MusicXmlReader.h"
#include "print/Engraving.h"
#include "print/LilyPond.h"
#include "print/OwnSheet.h"
#include "print/OwnSheets.h"
#include "media/Fonts.h"

#include "support/GuiApplication.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tirilo {
namespace {

// Checks how a notated song turns into text and then into a drawing. The songs are read from a
// MusicXML file by Hase() or put together note by note by Small(). Most tests change such a song
// or move it by semitones with Transposed, then look for pieces of the string LilyPondInput gives.
// The engraving tests go one step further: they send that string through the real program and read
// the words back out of the SVG. Keys are semitone numbers with 60 as middle C and -1 for a rest;
// a spelling is a step counted from C = 0 plus an alteration.
std::string FixtureBytes(const char* name)
{
    // Binary mode leaves line ends and multi-byte letters as they are. A file that cannot be
    // opened gives an empty string and no error here, so a wrong name shows up only in what reads
    // the bytes.
    std::ifstream in(std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TNotatedSong Hase()
{
    // The reader is handed a pointer and a length into this string, so it has to stay a named
    // local until the call is over.
    const std::string bytes = FixtureBytes("der-kleine-hase.musicxml");
    return ReadMusicXmlNotation({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "hase.musicxml");
}

// The length in quarters follows from the written value: 4 gives 1, 8 gives 0.5, and a value of 0
// or less gives 8. Dots and tuplets are not counted in, so a caller that sets them must put the
// right LengthQ in as well, and the offset too for a note that is not first in its measure.
TNotationNote Note(int key, int value, TNotationSpelling spelling = {}, const char* syllable = nullptr)
{
    TNotationNote note;
    note.Key = key;
    note.Value = value;
    note.Spelling = spelling;
    note.LengthQ = value > 0 ? 4.0 / value : 8;
    if (syllable)
        note.Syllables.push_back(TNotationSyllable{syllable, true, false, false});
    return note;
}

// One measure of 3/4 after an upbeat, in C minor.
TNotatedSong Small()
{
    TNotatedSong song;
    song.Key = {-3, true};
    song.Metre = {3, 4};
    // The same quarter as the pickup measure's own LengthQ; the two belong together and come out
    // as \partial 1*1/4.
    song.PickupQ = 1;
    song.Verses = 1;
    TNotationMeasure pickup;
    pickup.Metre = song.Metre;
    pickup.LengthQ = 1;
    pickup.Notes.push_back(Note(72, 4, {0, 0}, "Ein"));
    TNotationMeasure full;
    full.Metre = song.Metre;
    full.LengthQ = 3;
    // The full measure has to add up to 3 quarters: the dotted quarter fills 0 to 1.5, the tied
    // eighth 1.5 to 2, the triplet 2 to 3. The dot is set by hand, so the length Note() gave (1)
    // is replaced by 1.5.
    TNotationNote dotted = Note(75, 4, {2, -1}, "Lied");
    dotted.Dots = 1;
    dotted.LengthQ = 1.5;
    dotted.TieStart = true;
    TNotationNote tied = Note(75, 8, {2, -1});
    tied.OffsetQ = 1.5;
    full.Notes = {dotted, tied};
    // D, a rest and B flat, so that the tuplet has a rest inside it. The flat needs its own
    // spelling {6, -1}; key 70 alone could be A sharp too.
    const int keys[] = {74, -1, 70};
    for (int i = 0; i < 3; ++i) {
        TNotationNote n = Note(keys[i], 8, keys[i] == 70 ? TNotationSpelling{6, -1} : TNotationSpelling{1, 0});
        n.TupletActual = 3;
        n.TupletNormal = 2;
        n.TupletStart = i == 0;
        n.TupletStop = i == 2;
        // An eighth is half a quarter, and three in the time of two make 0.5 * 2 / 3 = 1/3 each,
        // starting at 2, 2 1/3 and 2 2/3.
        n.LengthQ = 1 / 3.0;
        n.OffsetQ = 2 + i / 3.0;
        full.Notes.push_back(n);
    }
    // The only chord of the song. The rest measure after it has none, so this one must sound on
    // through it.
    TNotationChord chord;
    chord.Root = {0, 0};
    chord.Kind = "minor";
    full.Chords.push_back(chord);
    TNotationMeasure rest;
    rest.Metre = song.Metre;
    rest.LengthQ = 3;
    // Value 1 would give 4 quarters, but a rest for the whole measure is as long as the measure,
    // here 3. It is written R1*3/4.
    TNotationNote whole = Note(-1, 1);
    whole.MeasureRest = true;
    whole.LengthQ = 3;
    rest.Notes.push_back(whole);
    // The second ending starts at the bar line where the repeat ends, so both marks have to land
    // in one repeatCommands list before the rest.
    rest.Ending = {2};
    full.RepeatEndTimes = 2;
    song.Measures = {pickup, full, rest};
    return song;
}

TEST(OwnSheet, TextIsEscapedForLilyPond)
{
    // Inside the quotes only a backslash and a quote get a backslash before them; #, $, braces and
    // % mean nothing there and stay. Line ends, tabs and control characters become one space each,
    // which is why the two after "drei" leave two spaces. Bytes that are no UTF-8 become one
    // replacement character each.
    struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"Hase", "\"Hase\""},
        {"sagt \"Huh!\"", "\"sagt \\\"Huh!\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"\\version", "\"\\\\version\""},
        {"#(system \"x\")", "\"#(system \\\"x\\\")\""},
        {"$(x) { } % Kommentar", "\"$(x) { } % Kommentar\""},
        {"Zeile\nzwei\tdrei\x01\x7f", "\"Zeile zwei drei  \""},
        {"grün", "\"grün\""},
        {std::string("\xff\xfe", 2), "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\\\"", "\"\\\\\\\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LilyString(c.text), c.written);
    }
}

TEST(OwnSheet, KeysAndChordsAreNamedTheGermanWay)
{
    // The number counts sharps, or flats when negative; the flag means minor. B natural is H and B
    // flat is B, so five sharps are H-Dur and two flats B-Dur. Minor names start with a small
    // letter.
    struct {
        TNotationKey key;
        const char* name;
    } keys[] = {{{0, false}, "C-Dur"},  {{5, false}, "H-Dur"}, {{-2, false}, "B-Dur"}, {{-3, false}, "Es-Dur"},
                {{-4, false}, "As-Dur"}, {{6, false}, "Fis-Dur"}, {{3, true}, "fis-Moll"}, {{0, true}, "a-Moll"},
                {{-5, true}, "b-Moll"},  {{2, true}, "h-Moll"}, {{-6, false}, "Ges-Dur"}};
    for (const auto& k : keys)
        EXPECT_EQ(GermanKeyName(k.key), QString::fromUtf8(k.name)) << k.name;
    // Root and bass are spelt alike: {6, 0} is H, {6, -1} is B. A kind nobody knows falls back to
    // the bare root, so "what-is-this" on D flat is still "Des".
    struct {
        TNotationSpelling root;
        const char* kind;
        std::optional<TNotationSpelling> bass;
        const char* name;
    } chords[] = {
        {{6, 0}, "major", {}, "H"},       {{6, -1}, "major", {}, "B"},        {{3, 1}, "minor", {}, "Fism"},
        {{2, -1}, "major", {}, "Es"},     {{5, -1}, "major", {}, "As"},       {{1, 0}, "dominant", {}, "D7"},
        {{0, 0}, "major", TNotationSpelling{2, 0}, "C/E"}, {{6, 0}, "minor-seventh", {}, "Hm7"},
        {{4, 0}, "suspended-fourth", {}, "Gsus4"}, {{1, -1}, "what-is-this", {}, "Des"},
    };
    for (const auto& c : chords) {
        TNotationChord chord;
        chord.Root = c.root;
        chord.Kind = c.kind;
        chord.Bass = c.bass;
        EXPECT_EQ(GermanChordName(chord), QString::fromUtf8(c.name)) << c.name;
    }
}

TEST(OwnSheet, TransposingMovesKeyNotesAndChords)
{
    // The song is in G major and begins on key 67, which is g'. Each row moves it by a number of
    // semitones and names what the input must then hold. Six up could be C sharp with seven sharps
    // or D flat with five flats, and the shorter one is expected, for the notes and chords as well
    // as the key.
    const TNotatedSong hase = Hase();
    struct {
        int shift;
        int fifths;
        const char* key;
        const char* firstBar; // the first measure's notes as LilyPond reads them
        const char* chords;   // the start of the chord line
    } cases[] = {
        {0, 1, "\\key g \\major", "g'4 g'4 a'4 b'4 |", "g1*1/1 c1*1/1 g1*1/1 d1*1/1:7"},
        {2, 3, "\\key a \\major", "a'4 a'4 b'4 cis''4 |", "a1*1/1 d1*1/1 a1*1/1 e1*1/1:7"},
        {-1, 6, "\\key fis \\major", "fis'4 fis'4 gis'4 ais'4 |", "fis1*1/1 b1*1/1 fis1*1/1 cis1*1/1:7"},
        {-2, -1, "\\key f \\major", "f'4 f'4 g'4 a'4 |", "f1*1/1 bes1*1/1 f1*1/1 c1*1/1:7"},
        {6, -5, "\\key des \\major", "des''4 des''4 ees''4 f''4 |", "des1*1/1 ges1*1/1 des1*1/1 aes1*1/1:7"},
        {-7, 2, "\\key c \\major", "c'4 c'4 d'4 e'4 |", "c1*1/1 f1*1/1 c1*1/1 g1*1/1:7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        const TNotatedSong moved = Transposed(hase, c.shift);
        if (c.shift != -7) {
            EXPECT_EQ(moved.Key.Fifths, c.fifths);
        }
        EXPECT_EQ(moved.Measures[0].Notes[0].Key, 67 + c.shift);
        const std::string ly = LilyPondInput(moved);
        EXPECT_NE(ly.find(c.key), std::string::npos) << ly;
        EXPECT_NE(ly.find(c.firstBar), std::string::npos) << ly;
        EXPECT_NE(ly.find(c.chords), std::string::npos) << ly;
        // the seventh bar's A minor moves along
        const TNotationChord& minor = moved.Measures[6].Chords[0];
        EXPECT_EQ(minor.Kind, "minor");
        // Compares the sound and not the spelling: step and alteration become a semitone within
        // the octave, where A is 9. The 24 keeps the left side of % from going negative. Moved by
        // 6, the chord is E flat minor: 4 - 1 = 3 on one side, 9 + 6 = 15, so 3, on the other.
        EXPECT_EQ((std::array<int, 7>{0, 2, 4, 5, 7, 9, 11}[minor.Root.Step] + minor.Root.Alter + 24) % 12,
                  (9 + c.shift + 24) % 12);
    }
    // a minor key moves to a minor key, spelt with the fewer accidentals
    TNotatedSong minor = Small();
    // One up from C minor, four sharps stand against the eight flats of D flat minor; two down,
    // five flats stand against the seven sharps of A sharp minor.
    EXPECT_EQ(Transposed(minor, 1).Key.Fifths, 4);  // C sharp minor, not D flat minor
    EXPECT_EQ(Transposed(minor, -2).Key.Fifths, -5); // B flat minor
    EXPECT_EQ(GermanKeyName(Transposed(minor, 1).Key), "cis-Moll");
}

TEST(OwnSheet, ValuesTupletsTiesUpbeatRepeatsAndWordsAsWritten)
{
    const std::string ly = LilyPondInput(Small());
    // Each piece is looked for by itself, so their order is not checked. In the chord line s1*1/4
    // keeps silent over the upbeat, then C minor lasts both measures: 3 + 3 = 6 quarters, or 3/2
    // of a whole note. The volta #f closes the bracket of the second ending where the song ends.
    const char* expected[] = {
        "\\key c \\minor \\time 3/4",
        "\\partial 1*1/4",
        "c''4 |",
        "ees''4.~ ees''8 \\tuplet 3/2 { d''8 r8 bes'8 } |",
        "\\set Score.repeatCommands = #'(end-repeat (volta \"2.\")) R1*3/4 |",
        "\\set Score.repeatCommands = #'((volta #f))",
        "harmonies = \\chordmode { s1*1/4 c1*3/2:m }", // on through the rest
        // the tied note and the rest take no syllable; the tuplet's notes have none
        "words = \\lyricmode { \"Ein\" \"Lied\" }",
    };
    for (const char* e : expected)
        EXPECT_NE(ly.find(e), std::string::npos) << e << "\n" << ly;
    EXPECT_EQ(ly.find("stanza"), std::string::npos) << "one verse has no number";
}

TEST(OwnSheet, TheTitleAndTheFileNeverGoIntoTheInput)
{
    // Title and composer are filled with commands, and no part of them may turn up, not even
    // escaped: neither field is written to the input at all.
    TNotatedSong song = Small();
    song.Title = "\\include \"/etc/passwd\"";
    song.Composer = "#(system \"true\")";
    const std::string ly = LilyPondInput(song);
    EXPECT_EQ(ly.find("passwd"), std::string::npos);
    EXPECT_EQ(ly.find("system"), std::string::npos);
    EXPECT_EQ(ly.find("\\include"), std::string::npos);
}

TEST(OwnSheet, VersesAsLinesWithTheirChords)
{
    // One entry per verse, and in it one per line of text with the chords that stand over it.
    const std::vector<TChordedVerse> verses = VerseLines(Hase());
    ASSERT_EQ(verses.size(), 3u);
    ASSERT_EQ(verses[0].size(), 3u);
    EXPECT_EQ(verses[0][0].Text, "Morgens früh im grünen Gras hüpft ein kleiner Hase,");
    EXPECT_EQ(verses[0][2].Text, "weil er so fröhlich ist.");
    EXPECT_EQ(verses[2][3].Text, "„Huh!“, und macht die Augen zu.");
    // verses after the tune (ABC's W: lines) follow, their own numbers taken off
    TNotatedSong withText = Hase();
    // The three sung verses come first, so these two land at 3 and 4. A line end inside the text
    // starts a new line, the leading "4. " goes, and so does the indent before "wieder". There are
    // no notes to them, hence no chords.
    withText.TextVerses = {"4. Und am Morgen,\nwenn die Sonne lacht,", "singen alle\n  wieder froh."};
    const std::vector<TChordedVerse> more = VerseLines(withText);
    ASSERT_EQ(more.size(), 5u);
    EXPECT_EQ(more[3][0].Text, "Und am Morgen,");
    EXPECT_EQ(more[4][1].Text, "wieder froh.");
    EXPECT_TRUE(more[3][0].Chords.empty());
        // G over "Morgens", C over "grünen", G over "hüpft", D7 over "Hase"
    const std::vector<std::pair<int, QString>> first = {{0, "G"}, {16, "C"}, {28, "G"}, {46, "D7"}};
    // Positions count characters of the line, an umlaut as one: "Morgens früh im " is 16 long, so
    // the C stands over the g of "grünen".
    ASSERT_EQ(verses[0][0].Chords.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(verses[0][0].Chords[i].Position, first[i].first);
        EXPECT_EQ(verses[0][0].Chords[i].Name, first[i].second);
    }
}

// LilyPond itself, where it is installed: the fixture in two keys and a song
// of hostile words, each engraved into a drawing with its words as text.
class OwnSheetEngraving : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filled before each test; a skip in SetUp keeps the test's body from running with an
        // empty program path.
        program_ = LilyPondProgram();
        if (program_.isEmpty())
            GTEST_SKIP() << "lilypond is not installed: the engraving is not tried";
    }
    QString program_;
};

// Reads the drawing back in and gives its texts in the order TEngraving holds them. They are
// copied out, as the engraving ends with the function.
std::vector<QString> Texts(const QByteArray& svg)
{
    std::vector<QString> texts;
    const TEngraving engraving(svg);
    for (const TEngravedText& t : engraving.Texts())
        texts.push_back(t.Text);
    return texts;
}

// The whole text has to be equal, so a syllable counts only when it was drawn as a text of its
// own.
bool Has(const std::vector<QString>& texts, const QString& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(OwnSheetEngraving, TheExportedSongEngravesInTwoKeys)
{
    // In German B is B flat, which neither case expects. In A major the note is H, and a B in the
    // drawing would be the English name.
    struct {
        int shift;
        const char* chord;  // a chord name only this key has
        const char* absent; // the name a wrong spelling would give
    } cases[] = {{0, "D", "B"}, {2, "H", "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        const std::vector<QString> texts = Texts(EngraveSvg(program_, LilyPondInput(Transposed(Hase(), c.shift))));
        for (const char* syllable : {"1.", "Mor", "gens", "fröh", "lich", "ist."})
            EXPECT_TRUE(Has(texts, QString::fromUtf8(syllable))) << syllable;
        EXPECT_FALSE(Has(texts, "Mit")) << "the second verse is not under the notes";
        EXPECT_TRUE(Has(texts, c.chord));
        EXPECT_FALSE(Has(texts, c.absent));
    }
}

TEST_F(OwnSheetEngraving, EveryMarkASongCanCarryEngraves)
{
    // Adds marks to the small song until it has two verses, a segno, a coda, a key and metre
    // change, a grace note and a measure that is too short. What counts most is that LilyPond
    // takes the input at all: EngraveSvg throws when it fails.
    TNotatedSong song = Small();
    song.Verses = 2;
    song.Measures[0].Notes[0].Syllables.push_back(TNotationSyllable{"Zwei", false, false, false});
    song.Measures[1].RepeatStart = true;
    song.Measures[1].Jumps.Segno = true;
    // Starts from the rest measure, so its ending is cleared; otherwise the copy would open the
    // second ending again.
    TNotationMeasure next = song.Measures[2];
    next.Ending.clear();
    next.Metre = {2, 4};
    next.LengthQ = 2;
    next.KeyChange = TNotationKey{2, false};
    next.Notes = {Note(62, 4, {1, 0}), Note(64, 8, {2, 0}), Note(66, 8, {3, 1})};
    // A grace note takes no time. The other two fill the 2/4: 1.5 quarters from 0, then 0.5 from
    // 1.5. The first of them is written as an eighth, so its length is three times its written
    // value.
    next.Notes[0].Grace = true;
    next.Notes[0].LengthQ = 0;
    next.Notes[1].LengthQ = 1.5; // longer than written: scaled
    next.Notes[2].OffsetQ = 1.5;
    next.Notes[2].LengthQ = 0.5;
    next.Jumps.Fine = true;
    TNotationChord chord;
    chord.Root = {1, 0};
    chord.Kind = "major-seventh";
    chord.Bass = TNotationSpelling{3, 1};
    next.Chords = {chord};
    // Copies the measure before and takes back what must not come twice: the key change and the
    // Fine.
    TNotationMeasure shorter = next;
    shorter.KeyChange.reset();
    shorter.LengthQ = 1.5; // a measure shorter than its metre, inside the song
    shorter.Notes = {Note(62, 4, {1, 0})};
    shorter.Notes[0].Dots = 1;
    shorter.Notes[0].LengthQ = 1.5;
    shorter.Jumps = {};
    shorter.Jumps.DaCapo = true;
    shorter.Jumps.Coda = true;
    song.Measures.push_back(next);
    song.Measures.push_back(shorter);
    // The repeated measure comes back at the end, which also makes the metre go from 2/4 to 3/4
    // again.
    song.Measures.push_back(song.Measures[1]);
    const std::vector<QString> texts = Texts(EngraveSvg(program_, LilyPondInput(Transposed(song, 3))));
    EXPECT_TRUE(Has(texts, "Ein"));
    EXPECT_TRUE(Has(texts, "Fine"));
    // The measure carries only the da capo; "al Fine" comes from the Fine that stands in another
    // measure.
    EXPECT_TRUE(Has(texts, "D.C. al Fine"));
    EXPECT_FALSE(Has(texts, "Zwei")) << "the second verse is not under the notes";
    // With the variable set, the drawing is also written to the path it names, to be looked at. No
    // check depends on it.
    if (const char* dump = std::getenv("TIRILO_DUMP_SVG"))
        std::ofstream(dump) << EngraveSvg(program_, LilyPondInput(Transposed(song, 3))).toStdString();
}

TEST_F(OwnSheetEngraving, HostileWordsEngraveAsWordsAndRunNothing)
{
    // Each command in the words would create this file, so its absence afterwards shows that none
    // has run.
    QTemporaryDir dir;
    const std::string marker = dir.filePath("gelaufen").toStdString();
    const std::string hostile[] = {
        "#(system \"touch " + marker + "\")",
        "$(system \"touch " + marker + "\")",
        "\\markup { #(system \"touch " + marker + "\") }",
        "\"}} #(system \"touch " + marker + "\") {{",
        "100 % sicher",
        "a\\\\",
        "<&>",
        "Zei\nle",
    };
    TNotatedSong song = Small();
    // The first words go onto the upbeat, the others into measures of their own from index 1 on.
    song.Measures[0].Notes[0].Syllables[0]->Text = hostile[0];
    for (std::size_t i = 1; i < std::size(hostile); ++i) {
        // A copy of the 3/4 rest measure, refilled with a half note at 0 for the words and a
        // quarter at 2, so that it adds up to 3 again.
        TNotationMeasure m = song.Measures[2];
        m.Ending.clear();
        m.Notes = {Note(60, 2, {0, 0}, hostile[i].c_str()), Note(62, 4, {1, 0})};
        m.Notes[1].OffsetQ = 2;
        song.Measures.push_back(m);
    }
    const std::vector<QString> texts = Texts(EngraveSvg(program_, LilyPondInput(song)));
    // Looked for only after EngraveSvg has come back, when LilyPond has finished. The checks below
    // belong to it: without them, words that were simply dropped would pass too.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marker)));
    EXPECT_TRUE(Has(texts, QString::fromStdString(hostile[0]))) << "the first syllable";
    EXPECT_TRUE(Has(texts, "100 % sicher"));
    EXPECT_TRUE(Has(texts, "<&>"));
    EXPECT_TRUE(Has(texts, "Zei le"));
}

TEST_F(OwnSheetEngraving, SyllablesUnderShortNotesKeepApart)
{
    if (QStandardPaths::findExecutable(QStringLiteral("abc2midi")).isEmpty())
        GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
    // Qt measures fonts only once there is a GUI application, so this has to come before the fonts
    // are registered and measured.
    EnsureGuiApplication();
    RegisterSongbookFonts(SongbookFace, nullptr);
    // a triplet of eighths under "Kuck-uck_ aus", the syllable held over its second note
    const std::string abc = FixtureBytes("kuckuck-drei-strophen.abc");
    const std::optional<TNotatedSong> song = KeptNotation(QByteArray::fromStdString(abc), "import.abc");
    ASSERT_TRUE(song);
    const TEngraving engraving(EngraveSvg(program_, LilyPondInput(Transposed(*song, 2))));
    // "uck" serves to find the line of syllables: what has its baseline at the same height, give
    // or take 0.1, is in the row. The verse number "1." stands at that height as well but is no
    // syllable.
    const auto uck = std::find_if(engraving.Texts().begin(), engraving.Texts().end(),
                                  [](const TEngravedText& t) { return t.Text == "uck"; });
    ASSERT_NE(uck, engraving.Texts().end());
    std::vector<TEngravedText> row;
    for (const TEngravedText& t : engraving.Texts())
        if (std::abs(t.Baseline.y() - uck->Baseline.y()) < 0.1 && t.Text != "1.")
            row.push_back(t);
    // The texts may come in another order than they stand on the page, and the loop compares
    // neighbours.
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.Baseline.x() < b.Baseline.x(); });
    // Guards the loop below, which would pass with nothing checked if the row held a single
    // syllable.
    ASSERT_GE(row.size(), 8u);
    // Widths are measured once at size 100 and scaled down to each text's own size: an advance of
    // 150 is 4.5 in a text of size 3. There the next syllable has to start more than 1 after the
    // end.
    const QFontMetricsF metrics(PrintFont(100));
    for (std::size_t i = 1; i < row.size(); ++i) {
        const TEngravedText& left = row[i - 1];
        const double end = left.Baseline.x() + metrics.horizontalAdvance(left.Text) * left.Size / 100;
        // at least a third of the letters' size between two syllables
        EXPECT_GT(row[i].Baseline.x() - end, left.Size / 3) << left.Text.toStdString() << " | " << row[i].Text.toStdString();
    }
}

} // namespace
} // namespace tirilo
