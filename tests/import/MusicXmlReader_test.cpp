// The MusicXML reader: what a singer sings from a score (verses, syllables,
// word ends, repeats), how it sounds (channels, ties, tempo, transposition),
// and that damaged or hostile files are refused with one German sentence.
#include "import/MusicXmlReader.h"
#include "import/SongImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tirilo {
namespace {

// The view does not own its bytes. In the calls below the string is either a local or a temporary
// that lasts until the reader has returned its score.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The sung text: "-" joins the syllables of a word, " " ends a word, "/" a verse.
std::string Sung(const TSongScore& song)
{
    std::string out;
    // VerseEnd is asked before WordEnd, so the last syllable of a verse is followed by "/" alone.
    // "Al" without a word end, "le" with one and a closing "mei" give "Al-le mei/".
    for (const TScoreSyllable& s : song.Syllables)
        out += s.Text + (s.VerseEnd ? "/" : s.WordEnd ? " " : "-");
    return out;
}

// A one-part score around the measures given as MusicXML.
std::string Score(const std::string& measures, const std::string& partList = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
           "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
           "<score-partwise version=\"4.0\"><work><work-title>Test</work-title></work><part-list>"
           "<score-part id=\"P1\"><part-name>Gesang</part-name>" + partList + "</score-part></part-list>"
           "<part id=\"P1\">" + measures + "</part></score-partwise>";
}

// Two divisions to the quarter make the duration 2 in Quarter one beat, so two calls of Quarter
// fill a 2/4 bar.
constexpr const char* FirstAttributes =
    "<attributes><divisions>2</divisions><time><beats>2</beats><beat-type>4</beat-type></time></attributes>";

// A quarter note C4 (divisions 2) with the given lyrics inside.
std::string Quarter(const std::string& lyrics = "", const std::string& step = "C", const std::string& extra = "")
{
    // The extra markup goes between duration and voice, where a tie element belongs, and the
    // lyrics come last in the note. The octave is fixed at 4, so the default note is MIDI key 60.
    return "<note><pitch><step>" + step + "</step><octave>4</octave></pitch><duration>2</duration>" + extra +
           "<voice>1</voice><type>quarter</type>" + lyrics + "</note>";
}

// The text is pasted into the XML as it is, so it must not contain characters that would need
// escaping, such as an ampersand.
std::string Lyric(const std::string& number, const std::string& syllabic, const std::string& text)
{
    return "<lyric number=\"" + number + "\"><syllabic>" + syllabic + "</syllabic><text>" + text + "</text></lyric>";
}

std::string Measure(int number, const std::string& body)
{
    return "<measure number=\"" + std::to_string(number) + "\">" + body + "</measure>";
}

// The pointers refer into song.Messages, so the score must live as long as the result is used. A
// negative channel takes the notes of all channels.
std::vector<const TScoreMessage*> NoteOns(const TSongScore& song, int channel = -1)
{
    std::vector<const TScoreMessage*> ons;
    // A MIDI note-on with velocity 0 means note-off, so it is not counted. The high four bits of
    // the status are the message kind, the low four the channel.
    for (const TScoreMessage& m : song.Messages)
        if ((m.Status & 0xF0) == 0x90 && m.Data2 > 0 && (channel < 0 || (m.Status & 0x0F) == channel))
            ons.push_back(&m);
    // The sort is stable, so notes that start together keep the order of the message list. Tests
    // that look at notes of the same time by index depend on that.
    std::stable_sort(ons.begin(), ons.end(), [](auto* a, auto* b) { return a->TimeMs < b->TimeMs; });
    return ons;
}

TEST(MusicXmlReader, LyricsBecomeSungVerses)
{
    const std::string one = FirstAttributes;
    // Each case is traced through Sung. In the refrain case bar 2 has words for verse 1 only, so
    // verse 2 borrows them and "A la le/B la le/" results. In the repeat case the two lyric
    // numbers are used up by the two passes through bar 1, and bar 2 follows once: "eins zwei
    // Schluss/" is therefore one verse, not two. Where nothing repeats, as in "Wir gehn/Ihr
    // gehn/Sie gehn/", the music starts again for each number.
    struct {
        const char* what;
        std::string measures;
        std::string sung;
    } cases[] = {
        {"syllabic gives word ends",
         Measure(1, one + Quarter(Lyric("1", "begin", "Al")) + Quarter(Lyric("1", "end", "le"))) +
             Measure(2, Quarter(Lyric("1", "single", "mei")) + Quarter(Lyric("1", "single", "ne"))),
         "Al-le mei ne/"},
        {"extend and notes without lyric continue the syllable",
         Measure(1, one + Quarter(Lyric("1", "begin", "Ho") + "") +
                        Quarter("<lyric number=\"1\"><extend type=\"start\"/></lyric>")) +
             Measure(2, Quarter() + Quarter(Lyric("1", "end", "he"))),
         "Ho-he/"},
        {"an elision is one unit on its note",
         Measure(1, one + Quarter("<lyric number=\"1\"><syllabic>single</syllabic><text>che</text><elision>‿</elision>"
                                  "<syllabic>single</syllabic><text>un</text></lyric>") +
                        Quarter(Lyric("1", "single", "Bär"))),
         "che un Bär/"},
        {"stanza numbers come off each verse's first syllable",
         Measure(1, one + Quarter(Lyric("1", "single", "1. Wir") + Lyric("2", "single", "2.–4./5. Ihr") +
                                  Lyric("3", "single", "6., 7. Sie")) +
                        Quarter(Lyric("1", "single", "gehn") + Lyric("2", "single", "gehn") +
                                Lyric("3", "single", "gehn"))),
         "Wir gehn/Ihr gehn/Sie gehn/"},
        {"verses sung in their numbers' order, not the file's",
         Measure(1, one + Quarter(Lyric("2", "single", "zwei") + Lyric("10", "single", "zehn") +
                                  Lyric("1", "single", "eins")) + Quarter()),
         "eins/zwei/zehn/"},
        {"a refrain under the first verse only is sung in every verse",
         Measure(1, one + Quarter(Lyric("1", "single", "A") + Lyric("2", "single", "B")) + Quarter()) +
             Measure(2, Quarter(Lyric("1", "single", "la")) + Quarter(Lyric("1", "single", "le"))),
         "A la le/B la le/"},
        {"lyrics on a chord count once",
         Measure(1, one + Quarter(Lyric("1", "single", "Ton")) +
                        "<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>2</duration>"
                        "<voice>1</voice>" + Lyric("1", "single", "Ton") + "</note>" + Quarter(Lyric("1", "single", "zwei"))),
         "Ton zwei/"},
        {"a grace note gets no syllable of its own",
         Measure(1, one + "<note><grace/><pitch><step>D</step><octave>4</octave></pitch><voice>1</voice></note>" +
                        Quarter(Lyric("1", "single", "Hal")) + Quarter(Lyric("1", "single", "lo"))),
         "Hal lo/"},
        {"verse 1 the first time, verse 2 the second",
         Measure(1, one + "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" +
                        Quarter(Lyric("1", "single", "eins") + Lyric("2", "single", "zwei")) + Quarter() +
                        "<barline location=\"right\"><repeat direction=\"backward\"/></barline>") +
             Measure(2, Quarter(Lyric("1", "single", "Schluss")) + Quarter()),
         "eins zwei Schluss/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sung(ReadMusicXml(Bytes(Score(c.measures)), "lied.musicxml")), c.sung);
    }
}

TEST(MusicXmlReader, RepeatsEndingsAndJumpsAsSung)
{
    const std::string one = FirstAttributes;
    // The left markup is put before the notes and the other after them, although the arguments
    // come the other way round. The second quarter has no lyric, so each bar adds exactly one word
    // and the sung text shows the order of the bars.
    auto bar = [](const std::string& syllable, const std::string& barlines = "", const std::string& left = "") {
        return left + Quarter(Lyric("1", "single", syllable)) + Quarter() + barlines;
    };
    const std::string forward = "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
    const std::string backward = "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
    // times="3" means three passes in all, hence "a a a b". The fine stands before the notes of
    // bar 2, yet that bar is still sung to its end after the da capo: "a b c a b". The tocoda is
    // passed over the first time and obeyed only after the dal segno, which gives "a s t u s t
    // coda". In the last case "a b a c" uses both endings; after the da capo only "a c" remains.
    struct {
        const char* what;
        std::string measures;
        std::string sung;
    } cases[] = {
        {"first and second ending",
         Measure(1, one + bar("a", "", forward)) +
             Measure(2, bar("b", "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/>"
                                 "<repeat direction=\"backward\"/></barline>",
                            "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>")) +
             Measure(3, bar("c", "<barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/></barline>",
                            "<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>")) +
             Measure(4, bar("d")),
         "a b a c d/"},
        {"a repeat taken three times",
         Measure(1, one + bar("a", "<barline location=\"right\"><repeat direction=\"backward\" times=\"3\"/></barline>")) +
             Measure(2, bar("b")),
         "a a a b/"},
        {"da capo al fine",
         Measure(1, one + bar("a")) + Measure(2, bar("b", "", "<sound fine=\"yes\"/>")) +
             Measure(3, bar("c", "<sound dacapo=\"yes\"/>")),
         "a b c a b/"},
        {"dal segno to the coda",
         Measure(1, one + bar("a")) + Measure(2, bar("s", "", "<direction><sound segno=\"s\"/></direction>")) +
             Measure(3, bar("t", "<direction><sound tocoda=\"c\"/></direction>")) +
             Measure(4, bar("u", "<direction><sound dalsegno=\"s\"/></direction>")) +
             Measure(5, bar("coda", "", "<direction><sound coda=\"c\"/></direction>")),
         "a s t u s t coda/"},
        {"after da capo the repeat is not taken and the last ending is played",
         Measure(1, one + bar("a", "", forward)) +
             Measure(2, bar("b", backward, "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>")) +
             Measure(3, bar("c", "<sound dacapo=\"yes\"/>",
                            "<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>")),
         "a b a c a c/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sung(ReadMusicXml(Bytes(Score(c.measures)), "lied.musicxml")), c.sung);
    }
}

TEST(MusicXmlReader, VersesFollowEachOtherWithRoomForTheVersePause)
{
    // Two verses of one bar at 120 quarters a minute: the bar lasts 1 s, so
    // each verse's first syllable comes at least 2 s after the last one's end.
    const std::string measures =
        Measure(1, std::string(FirstAttributes) +
                       "<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>120"
                       "</per-minute></metronome></direction-type></direction>" +
                       Quarter(Lyric("1", "single", "eins") + Lyric("2", "single", "zwei")) +
                       Quarter(Lyric("1", "single", "da") + Lyric("2", "single", "dort")));
    const TSongScore song = ReadMusicXml(Bytes(Score(measures)), "lied.musicxml");
    // The text must be right before the syllables and their times are looked at by index.
    ASSERT_EQ(Sung(song), "eins da/zwei dort/");
    // 60000 ms / 120 quarters = 500 ms.
    EXPECT_DOUBLE_EQ(song.QuarterMs, 500);
    EXPECT_DOUBLE_EQ(song.Syllables[1].TimeMs, 500);
    // The distance is taken from the start of "da" at 500 ms, so "zwei" starts at 2500 ms or
    // later, although the bar is already over at 1000 ms.
    EXPECT_GE(song.Syllables[2].TimeMs - song.Syllables[1].TimeMs, 2000);
    // the melody sounds again with the second verse, and music runs on after the last
    const auto ons = NoteOns(song, song.MelodyChannel);
    // Two notes in each of two passes. Index 2 is thus the first note of the second verse, which
    // must start together with its syllable, pause included.
    ASSERT_EQ(ons.size(), 4u);
    EXPECT_DOUBLE_EQ(ons[2]->TimeMs, song.Syllables[2].TimeMs);
    double end = 0;
    // The last message of any kind marks how long the music runs; the messages are not assumed to
    // be in time order.
    for (const TScoreMessage& m : song.Messages)
        end = std::max(end, m.TimeMs);
    EXPECT_GE(end - song.Syllables.back().TimeMs, 2000);
}

// The one score mixes what is easily confused: a change of divisions in the middle, a
// transposition that starts only in bar 2, a tie, a second voice reached by a backup, and an
// instrument whose channel and program are given in the score.
TEST(MusicXmlReader, TimesPitchesAndChannels)
{
    const std::string lyric = Lyric("1", "single", "la");
    // divisions change to 4 in bar 2; a tie joins two notes; backup puts a second voice under the first
    const std::string measures =
        Measure(1, std::string(FirstAttributes) +
                       "<direction><sound tempo=\"60\"/></direction>" + Quarter(lyric, "C", "<tie type=\"start\"/>") +
                       Quarter("", "C", "<tie type=\"stop\"/>") + "<backup><duration>4</duration></backup>" +
                       "<note><pitch><step>G</step><octave>3</octave></pitch><duration>4</duration><voice>2</voice></note>") +
        Measure(2, "<attributes><divisions>4</divisions><transpose><chromatic>-2</chromatic></transpose></attributes>"
                   "<note><pitch><step>D</step><alter>1</alter><octave>5</octave></pitch><duration>3</duration>"
                   "<voice>1</voice><dot/>" + lyric + "</note>"
                   "<note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice></note>"
                   "<note><pitch><step>F</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice>"
                   "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification></note>");
    // MusicXML counts MIDI channels and programs from 1, the messages count from 0. Channel 3
    // therefore becomes 2, and program 74 becomes 73.
    const TSongScore song =
        ReadMusicXml(Bytes(Score(measures, "<midi-instrument id=\"I1\"><midi-channel>3</midi-channel>"
                                           "<midi-program>74</midi-program></midi-instrument>")),
                     "lied.musicxml");
    EXPECT_EQ(song.MelodyChannel, 2);
    EXPECT_DOUBLE_EQ(song.QuarterMs, 1000);
    const auto ons = NoteOns(song);
    // At 1000 ms a quarter, bar 1 lasts until 2000. Bar 2 has 4 divisions to the quarter, so the
    // durations 3 and 1 last 750 and 250 ms and the notes start at 2000, 2750 and 3000. The
    // transposition by -2 lowers D sharp 5 from 75 to 73, E 5 from 76 to 74 and F 5 from 77 to 75.
    // The C and G of bar 1 come before it and stay 60 and 55.
    struct {
        double timeMs;
        int key;
    } expected[] = {{0, 60}, {0, 55}, {2000, 73}, {2750, 74}, {3000, 75}};
    // Six pitched notes are written and five sound, since the second note of the tie starts no new
    // one.
    ASSERT_EQ(ons.size(), std::size(expected));
    for (std::size_t i = 0; i < ons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(ons[i]->TimeMs, expected[i].timeMs);
        EXPECT_EQ(ons[i]->Data1, expected[i].key);
    }
    // the second voice sounds apart from the sung one, so "melody off" leaves it
    EXPECT_EQ(ons[0]->Status & 0x0F, song.MelodyChannel);
    // At time 0 both voices start together; index 0 is the sung C and index 1 the G of voice 2.
    EXPECT_NE(ons[1]->Status & 0x0F, song.MelodyChannel);
    // the tied C sounds as one note of 2 s
    for (const TScoreMessage& m : song.Messages) {
        // Key 60 belongs to the tied C alone: voice 2 sounds 55 and bar 2 sounds 73 to 75. Its end
        // is 2 quarters of 1000 ms after the start, not at the seam of the tie.
        if ((m.Status & 0xF0) == 0x80 && m.Data1 == 60) {
            EXPECT_DOUBLE_EQ(m.TimeMs, 2000);
        }
    }
    bool program = false;
    // 0xC2 is a program change on channel 2, the melody's channel.
    for (const TScoreMessage& m : song.Messages)
        program = program || (m.Status == 0xC2 && m.Data1 == 73);
    EXPECT_TRUE(program);
}

// All three parts ask for channel 1. Only the sung part can keep it, because the melody must be
// alone on its channel if it is to be switched off by channel.
TEST(MusicXmlReader, PercussionOnTheDrumChannelAndTheMelodyApart)
{
    const std::string xml =
        "<?xml version=\"1.0\"?><score-partwise><part-list>"
        "<score-part id=\"P1\"><midi-instrument id=\"S\"><midi-channel>1</midi-channel><midi-program>1</midi-program></midi-instrument></score-part>"
        "<score-part id=\"P2\"><score-instrument id=\"D\"/><midi-instrument id=\"D\"><midi-channel>1</midi-channel>"
        "<midi-unpitched>39</midi-unpitched></midi-instrument></score-part>"
        "<score-part id=\"P3\"><midi-instrument id=\"B\"><midi-channel>1</midi-channel><midi-program>33</midi-program></midi-instrument></score-part>"
        "</part-list>"
        "<part id=\"P1\"><measure number=\"1\">" + std::string(FirstAttributes) + Quarter(Lyric("1", "single", "klatsch")) + Quarter() + "</measure></part>"
        "<part id=\"P2\"><measure number=\"1\">" + FirstAttributes + "<note><unpitched><display-step>C</display-step>"
        "<display-octave>5</display-octave></unpitched><duration>2</duration><instrument id=\"D\"/><voice>1</voice></note></measure></part>"
        "<part id=\"P3\"><measure number=\"1\">" + FirstAttributes + Quarter("", "C") + "</measure></part>"
        "</score-partwise>";
    const TSongScore song = ReadMusicXml(Bytes(xml), "lied.musicxml");
    EXPECT_EQ(song.MelodyChannel, 0);
    // Channel 9, counted from 0, is the drum channel of General MIDI. The unpitched note goes
    // there in spite of the channel its part names.
    ASSERT_EQ(NoteOns(song, 9).size(), 1u);
    // midi-unpitched counts from 1 like channels and programs, so 39 is key 38.
    EXPECT_EQ(NoteOns(song, 9)[0]->Data1, 38);
    // the bass part asked for the melody's channel and got one of its own
    std::set<int> channels;
    for (auto* on : NoteOns(song))
        channels.insert(on->Status & 0x0F);
    // The three are the melody on 0, the drum on 9 and the bass on some other channel; which one
    // it gets is left open.
    EXPECT_EQ(channels.size(), 3u);
}

TEST(MusicXmlReader, ChordSymbolsAccompanyAMelodyAlone)
{
    // The chord symbol stands before the first note, so it is valid from the first beat and, with
    // no other symbol after it, for the whole bar.
    const std::string harmony = "<harmony><root><root-step>F</root-step></root><kind>major</kind></harmony>";
    const std::string measures =
        Measure(1, "<attributes><divisions>2</divisions><time><beats>3</beats><beat-type>4</beat-type></time></attributes>" +
                       harmony + Quarter(Lyric("1", "single", "eins")) + Quarter() + Quarter());
    const TSongScore song = ReadMusicXml(Bytes(Score(measures)), "lied.musicxml");
    std::vector<const TScoreMessage*> others;
    // Whatever is not on the melody's channel must come from the chord symbol, since the score has
    // one part with one voice.
    for (auto* on : NoteOns(song))
        if ((on->Status & 0x0F) != song.MelodyChannel)
            others.push_back(on);
    // 3/4: the bass F on the first beat, the chord F A C on the second and third
    ASSERT_EQ(others.size(), 7u);
    // Key modulo 12 is the pitch class: 0 is C, 5 is F, 9 is A. The octave is left to the
    // accompaniment, except that the bass must lie below key 52.
    EXPECT_EQ(others[0]->Data1 % 12, 5);
    EXPECT_LT(others[0]->Data1, 52);
    EXPECT_LT(others[0]->Data2, 80);
    std::set<int> tones;
    // Index 0 is the bass, which NoteOns puts first because it starts earliest. The six notes
    // after it, two chords of three, collapse to three pitch classes in the set.
    for (std::size_t i = 1; i < others.size(); ++i)
        tones.insert(others[i]->Data1 % 12);
    EXPECT_EQ(tones, (std::set<int>{5, 9, 0}));

    TMusicXmlOptions off;
    // Without accompaniment the three written quarters are all that sounds. The temporary score
    // may be used here because the count is taken before it is destroyed.
    off.AccompanyChords = false;
    EXPECT_EQ(NoteOns(ReadMusicXml(Bytes(Score(measures)), "lied.musicxml", off)).size(), 3u);
}

TEST(MusicXmlReader, TimewiseScoresReadLikePartwise)
{
    // A timewise score puts the parts inside each measure instead of the measures inside each
    // part. The part P1 has to be put together again across both measures for the verse to run on
    // from "wei" to "se".
    const std::string xml = "<?xml version=\"1.0\"?><score-timewise><part-list><score-part id=\"P1\"/></part-list>"
                            "<measure number=\"1\"><part id=\"P1\">" + std::string(FirstAttributes) +
                            Quarter(Lyric("1", "begin", "Zeit")) + Quarter(Lyric("1", "end", "wei")) +
                            "</part></measure><measure number=\"2\"><part id=\"P1\">" +
                            Quarter(Lyric("1", "single", "se")) + "</part></measure></score-timewise>";
    EXPECT_EQ(Sung(ReadMusicXml(Bytes(xml), "lied.xml")), "Zeit-wei se/");
}

TEST(MusicXmlReader, BadFilesAreRefusedWithOneGermanSentence)
{
    // This score is complete and well-formed and lacks only the words. Cut in half it also serves
    // as the damaged file below.
    const std::string noLyrics = Score(Measure(1, std::string(FirstAttributes) + Quarter() + Quarter()));
    const std::string entities =
        "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<score-partwise><part-list/></score-partwise>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<score-partwise><work><work-title>&x;</work-title></work></score-partwise>";
    // says is a fragment that the message must contain, so the rest of the sentence may be
    // reworded without touching the table.
    struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"no lyrics", noLyrics, "keinen Liedtext"},
        {"not XML", "MThd\x00\x00\x00\x06", "beschädigt"},
        {"cut short", noLyrics.substr(0, noLyrics.size() / 2), "beschädigt"},
        {"other XML", "<?xml version=\"1.0\"?><html><body/></html>", "keine MusicXML-Datei"},
        {"entities of its own", entities, "Textbausteine"},
        {"an outside entity", external, "Textbausteine"},
        {"endless repeats",
         Score(Measure(1, std::string(FirstAttributes) + Quarter(Lyric("1", "single", "a")) +
                              "<barline><repeat direction=\"backward\" times=\"100000\"/></barline>")),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const TSongScore song = ReadMusicXml(Bytes(c.bytes), "lied.musicxml");
            // Getting here means that the bytes were accepted, which fails any case that expects a
            // particular wording.
            EXPECT_STREQ(c.says, "") << "accepted";
            // The bar has one syllable, so the number of syllables is the number of passes. A
            // count of 100000 in the score must not be unrolled as written; up to 16 passes are
            // tolerated.
            EXPECT_LE(song.Syllables.size(), 16u);
        } catch (const EImportError& e) {
            // As in the importer's test, the message must begin with the file's name in German
            // quotation marks.
            EXPECT_EQ(e.Message().rfind("„lied.musicxml“ ", 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
    }
}

// ------------------------------------------------------------- outside files

std::string FileBytes(const std::filesystem::path& path)
{
    // A missing file does not throw here; it comes out as an empty string and goes to the reader
    // like any other content.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The choice between packed and plain is made by the content, not by the ending. Both branches
// pass on the name of the outer file without its folder, so a refusal names the file the user
// knows, also when the fault is in the score inside the archive.
TSongScore ReadFile(const std::filesystem::path& path)
{
    const std::string bytes = FileBytes(path);
    const std::string name = path.filename().string();
    if (IsZip(Bytes(bytes)))
        return ReadMusicXml(Bytes(UnpackMxl(Bytes(bytes), name)), name);
    return ReadMusicXml(Bytes(bytes), name);
}

// A song exported by MuseScore (tests/import/fixtures/README.md), plain and packed.
TEST(MusicXmlReader, ASongExportedByANotationProgram)
{
    const std::filesystem::path fixtures = std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures";
    for (const char* file : {"der-kleine-hase.musicxml", "der-kleine-hase.mxl"}) {
        SCOPED_TRACE(file);
        const TSongScore song = ReadFile(fixtures / file);
        EXPECT_EQ(song.Title, "Der kleine Hase");
        EXPECT_EQ(Sung(song),
                  "Mor-gens früh im grü-nen Gras hüpft ein klei-ner Ha-se, hüpft nach links und hüpft nach rechts, "
                  "weil er so fröh-lich ist./"
                  "Mit-tags in der war-men Sonn' schläft der klei-ne Ha-se, träumt von Klee und Lö-wen-zahn, "
                  "weil er so mü-de ist./"
                  "A-bends, wenn der Mond auf-geht, sitzt er still im Gra-se, hört die Eu-le ru-fen: „Huh!“, "
                  "und macht die Au-gen zu./");
        // 96 quarters a minute, eight bars of 4/4 a verse; the last syllable
        // comes 2 quarters before the end, so the next verse waits 2.1 s after it
        EXPECT_DOUBLE_EQ(song.QuarterMs, 625);
        // The indices below count through the verse: 20 to 25 are "weil er so fröh lich ist", and
        // 26 is the first syllable of verse 2.
        ASSERT_EQ(song.Syllables.size(), 3 * 26u);
        EXPECT_DOUBLE_EQ(song.Syllables[25].TimeMs, 30 * 625.0);
        // "ist" comes at 18750 ms and the eight bars end at 32 * 625 = 20000 ms. The next verse
        // starts at 20850 ms, so 850 ms are added to the written music.
        EXPECT_DOUBLE_EQ(song.Syllables[26].TimeMs, 30 * 625.0 + 2100);
        // "fröh" holds over two notes: "lich" comes on the second
        EXPECT_DOUBLE_EQ(song.Syllables[24].TimeMs - song.Syllables[23].TimeMs, 2 * 625.0);
        // the melody and, from the chord symbols, a bass and chords on two more channels
        std::set<int> channels;
        for (const TScoreMessage& m : song.Messages)
            if ((m.Status & 0xF0) == 0x90)
                channels.insert(m.Status & 0x0F);
        // Here the velocity is not looked at: only the set of channels matters, and a note-on of
        // velocity 0 is sent on a channel of its own note.
        EXPECT_EQ(channels.size(), 3u);
        EXPECT_TRUE(channels.count(song.MelodyChannel));
        // the first bar's G major: bass G on the first beat, chord tones of G after it
        for (const TScoreMessage& m : song.Messages) {
            // 2500 ms is the end of the first 4/4 bar, 4 * 625. Pitch classes 7, 11 and 2 are G, B
            // and D.
            if ((m.Status & 0xF0) == 0x90 && (m.Status & 0x0F) != song.MelodyChannel && m.TimeMs < 2500) {
                EXPECT_TRUE(m.Data1 % 12 == 7 || m.Data1 % 12 == 11 || m.Data1 % 12 == 2) << int(m.Data1);
            }
        }
    }
}


std::filesystem::path Corpus()
{
    // The environment variable has precedence, so a corpus kept elsewhere can be used; otherwise a
    // folder beside the source tree is tried.
    if (const char* dir = std::getenv("TIRILO_MUSICXML_CORPUS"))
        return dir;
    return std::filesystem::path(TIRILO_SOURCE_DIR) / ".." / "shared" / "corpus" / "musicxml";
}

TEST(MusicXmlCorpus, EveryFileImportsOrIsRefusedWithAMessage)
{
    // The corpus is not required: without its folder the test is skipped with a hint and does not
    // fail.
    if (!std::filesystem::is_directory(Corpus()))
        GTEST_SKIP() << "no MusicXML test suite at " << Corpus() << " (set TIRILO_MUSICXML_CORPUS)";
    int read = 0;
    int refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Corpus())) {
        const std::string name = entry.path().filename().string();
        // Other files in the folder are passed over before they are counted, so they affect
        // neither total.
        if (!name.ends_with(".xml") && !name.ends_with(".mxl") && !name.ends_with(".musicxml"))
            continue;
        SCOPED_TRACE(name);
        try {
            // EImportError is the only exception taken as an answer. Any other type leaves the
            // loop and fails the test, which is how a crash in the parsing of an odd file would
            // show.
            const TSongScore song = ReadFile(entry.path());
            ++read;
            EXPECT_FALSE(song.Syllables.empty());
            // Equal times are allowed, a step backwards is not. The loop starts at 1 because each
            // syllable is compared with the one before it.
            for (std::size_t i = 1; i < song.Syllables.size(); ++i)
                EXPECT_GE(song.Syllables[i].TimeMs, song.Syllables[i - 1].TimeMs);
            EXPECT_TRUE(song.Syllables.back().VerseEnd);
        } catch (const EImportError& e) {
            ++refused;
            EXPECT_EQ(e.Message().rfind("„" + name + "“ ", 0), 0u) << e.Message();
        }
    }
    // The lower bounds keep the test from passing on an almost empty folder, or with a reader that
    // refuses nearly everything.
    EXPECT_GT(read, 20);
    EXPECT_GT(refused, 100); // the suite's files without lyrics
}

// The suite's repeat cases have no words: each bar's first note gets its
// bar number as a syllable, so the sung text is the order of the bars.
std::string NumberTheBars(std::string xml)
{
    // The blank in the pattern keeps elements such as measure-style out. The insertion below lies
    // behind the current position, so the position stays valid and the search can go on one
    // character further.
    for (std::size_t at = xml.find("<measure "); at != std::string::npos; at = xml.find("<measure ", at + 1)) {
        // 8 is the length of the searched text number=", so this points at the first character of
        // the value. Each measure is expected to have the attribute.
        const std::size_t number = xml.find("number=\"", at) + 8;
        const std::string bar = xml.substr(number, xml.find('"', number) - number);
        const std::size_t end = xml.find("</measure>", at);
        const std::size_t note = xml.find("</note>", at);
        // In a bar without notes the next closing note tag belongs to a later bar, or is npos at
        // the end of the score. Both lie behind this bar's end, so such a bar gets no syllable and
        // does not appear in the sung text.
        if (note < end)
            xml.insert(note, "<lyric number=\"1\"><syllabic>single</syllabic><text>m" + bar + "</text></lyric>");
    }
    return xml;
}

TEST(MusicXmlCorpus, RepeatCasesAreSungInTheirOrder)
{
    if (!std::filesystem::is_directory(Corpus()))
        GTEST_SKIP() << "no MusicXML test suite at " << Corpus() << " (set TIRILO_MUSICXML_CORPUS)";
    // The bars are named by the number attribute, so "m2" is the measure numbered 2. In the nested
    // case m2 and m3 come five times before m4, with m1 sung once in front of them. There is one
    // "/" at the end of each line because only lyric number 1 is inserted, which makes one verse
    // however often a bar returns.
    struct {
        const char* file;
        const char* bars;
    } cases[] = {
        {"45a-SimpleRepeat.xml", "m1 m1 m1 m1 m1 m2/"},
        {"45b-RepeatWithAlternatives.xml", "m1 m2 m1 m3 m4/"},
        // nested: the inner repeat five times, the outer once
        {"45c-SimpleRepeat-Nested.xml", "m1 m2 m3 m2 m3 m2 m3 m2 m3 m2 m3 m4 m5 m6 m7 m8/"},
        // endings without numbers, back-to-back repeats, a repeat starting in a second ending
        {"45e-Repeats-Combination.xml", "m1 m2 m1 m3 m4 m5 m5 m6 m7 m6 m8 m9 m8 m9 m10/"},
        // a repeat inside the first ending and one inside the second
        {"45i-Repeats-Nested.xml", "m1 m2 m3 m3 m4 m1 m5 m5 m6 m7/"},
        {"45j-SimpleRepeat-Start.xml", "m1 m1 m2/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // NumberTheBars works on readable XML, so the bytes go straight to the reader and not
        // through ReadFile, which could unpack an archive.
        EXPECT_EQ(Sung(ReadMusicXml(Bytes(NumberTheBars(FileBytes(Corpus() / c.file))), c.file)), c.bars);
    }
}

TEST(MusicXmlCorpus, LyricCasesSingAsASingerWould)
{
    if (!std::filesystem::is_directory(Corpus()))
        GTEST_SKIP() << "no MusicXML test suite at " << Corpus() << " (set TIRILO_MUSICXML_CORPUS)";
    // "-" in the expected text shows where syllables of one word are joined, so the table checks
    // word ends along with the choice of the voice. In 34d the verses share most of their words
    // and differ only in the last four, the same borrowing from verse 1 as in the refrain case
    // above.
    struct {
        const char* file;
        const char* sung;
    } cases[] = {
        {"61a-Lyrics.xml", "Tra-la-li Ja! Tra-ra! Bah!/"},
        // one line per staff of the piano: the upper voice is sung
        {"61c-Lyrics-Pianostaff.xml", "tra-la-li ja!/"},
        {"61e-Lyrics-Chords.xml", "Ly-rics on chords/"},
        {"61f-Lyrics-GracedNotes.xml", "Ly-rics on notes with graces/"},
        // verses by number; a lyric with neither number nor name belongs to the first
        {"61g-Lyrics-NameNumber.xml", "Verse1A 1B Verse1C Chorus1D NoneF/Chorus2A 2B Chorus2C/VerseE/"},
        {"61h-Lyrics-BeamsMelismata.xml", "Me-lis-ma Me-lis-ma Me-lis-ma Me-lis-ma/"},
        {"99b-Lyrics-BeamsMelismata-IgnoreBeams.xml", "Me-lis-ma Me-lis-ma Me-lis-ma Me-lis-ma/"},
        // three verses on the three notes of one chord
        {"61i-Lyrics-Chords.xml", "Lyrics 1/Lyrics 2/Lyrics 3/"},
        {"42a-MultiVoice-TwoVoicesOnStaff-Lyrics.xml", "This is the lyrics of Voice1/"},
        {"43f-MultiStaff-Lyrics.xml", "This is the lyrics of Voice1/"},
        {"33i-Ties-NotEnded.xml", "A B C D E/"},
        {"34d-Note-Attributes.xml", "A B D E F G H I1 J1 K1 L1/A B D E F G H I2 J2 K2 L2/A B D E F G H I3 J3 K3 L3/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Sung(ReadFile(Corpus() / c.file)), c.sung);
    }
    // melismas: the syllable after "Me" waits for note 4 of 7 (eighths at 100 a minute)
    const TSongScore melisma = ReadFile(Corpus() / "61h-Lyrics-BeamsMelismata.xml");
    // 100 quarters a minute make a quarter 600 ms and an eighth 300 ms. The syllable comes on the
    // fourth eighth, so three eighths, 900 ms, lie between the two.
    EXPECT_DOUBLE_EQ(melisma.Syllables[1].TimeMs - melisma.Syllables[0].TimeMs, 3 * 300);
}

} // namespace
} // namespace tirilo
