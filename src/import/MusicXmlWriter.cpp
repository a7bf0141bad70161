/*
 * Turns a notated song into the bytes of a MusicXML 3.1 partwise document in one forward pass,
 * with each element going straight to the XML stream. The header comes first, then the measures in
 * order, and within a measure the notes, each with its lyrics. The small functions at the top work
 * out durations, spellings and names and keep no state. The writer object carries what one note or
 * measure leaves for the next: the key signature in force, a pending tie, whether a verse is
 * inside a word, and the passes of an ending bracket. Measures and notes therefore have to be
 * written in song order, and child elements in the order the MusicXML DTD lays down.
 */
#include "import/MusicXmlWriter.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace tirilo {
namespace {

// A 64th is 480 / 16 = 30 divisions, in a triplet 20 and in a quintuplet 24.
constexpr int Divisions = 480; // a quarter: triplets and quintuplets down to 64ths come out whole
constexpr const char* Steps = "CDEFGAB";
// With 40 tenths to 7 mm, 297 mm gives 297 / 7 * 40 = 1697 and 210 mm gives 1200. Both belong to
// the scaling that Header writes and have to change with it.
constexpr int PageHeight = 1697; // A4 in tenths at 7 mm a staff
constexpr int PageWidth = 1200;
// Semitones of each natural step above C, indexed like Steps: 0 is C, 6 is B.
constexpr int Naturals[] = {0, 2, 4, 5, 7, 9, 11};

int Duration(double quarters)
{
    // Rounds to the nearest division instead of cutting off: a third of a quarter held as 0.333333
    // gives 159.99984, which has to become 160 and not 159.
    return static_cast<int>(std::lround(quarters * Divisions));
}

QString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The accidental a key signature puts on a step: sharps F C G D A E B, flats B E A D G C F.
int KeyAlter(int fifths, int step)
{
    // Holds step indices, not semitones: 3 is F, 0 is C. The flats are the same list read from the
    // back, so fifths 2 raises F and C, and fifths -2 lowers B and E.
    static const int sharpOrder[] = {3, 0, 4, 1, 5, 2, 6};
    for (int i = 0; i < fifths && i < 7; ++i)
        if (sharpOrder[i] == step)
            return 1;
    for (int i = 0; i < -fifths && i < 7; ++i)
        if (sharpOrder[6 - i] == step)
            return -1;
    return 0;
}

// A key's written name: its own spelling where the notation gives one,
// else as the key signature spells it, else with a sharp (sharp keys) or
// a flat (flat keys).
TNotationSpelling Spelt(int key, const TNotationSpelling& given, int fifths)
{
    // The remainder of a negative number is negative in C++, so 12 is added before the second
    // remainder. C flat, 0 - 1 = -1, becomes 11 in this way.
    const int pitchClass = ((key % 12) + 12) % 12;
    // The given spelling counts only if it sounds as the key does: F sharp is 5 + 1 = 6 and fits
    // key 66, whose remainder is 6 too. An unknown step of -1 falls through to the signature.
    if (given.Step >= 0 && given.Step < 7 && (((Naturals[given.Step] + given.Alter) % 12) + 12) % 12 == pitchClass)
        return given;
    // Looks for a step which, altered by the signature, gives the pitch. With one flat, key 70 has
    // pitch class 10 and is found as B flat, 11 - 1.
    for (int step = 0; step < 7; ++step)
        if ((Naturals[step] + KeyAlter(fifths, step) + 12) % 12 == pitchClass)
            return {step, KeyAlter(fifths, step)};
    // A signature without accidentals counts as a sharp key, so key 66 is written F sharp with
    // fifths 0 but G flat with fifths -1.
    const int alter = fifths >= 0 ? 1 : -1;
    for (int step = 0; step < 7; ++step)
        if ((Naturals[step] + alter + 12) % 12 == pitchClass)
            return {step, alter};
    return {0, 0};
}

// Gives only the written shape of a note; its time comes from LengthQ through Duration. A value
// outside the list is named a quarter.
const char* TypeName(int value)
{
    switch (value) {
    case 0: return "breve";
    case 1: return "whole";
    case 2: return "half";
    case 4: return "quarter";
    case 8: return "eighth";
    case 16: return "16th";
    case 32: return "32nd";
    case 64: return "64th";
    case 128: return "128th";
    default: return "quarter";
    }
}

// The suffix a chord's kind is written with.
QString KindSuffix(const std::string& kind)
{
    static const std::map<std::string, const char*> suffixes{
        {"major", ""},         {"minor", "m"},          {"dominant", "7"},
        {"major-seventh", "maj7"}, {"minor-seventh", "m7"}, {"diminished", "dim"},
        {"diminished-seventh", "dim7"}, {"augmented", "aug"}, {"half-diminished", "m7b5"},
        {"suspended-fourth", "sus4"}, {"suspended-second", "sus2"}, {"major-sixth", "6"},
        {"minor-sixth", "m6"}, {"dominant-ninth", "9"}};
    const auto found = suffixes.find(kind);
    // Null and empty differ here: an unknown kind gives a null string, while "major" gives an
    // empty one that is not null. Harmony tests isNull to tell them apart.
    return found == suffixes.end() ? QString() : QString::fromLatin1(found->second);
}

// Meant for one call of Write on one song: the output buffer and the carried state are not reset
// between calls, so a second call would append to the first document.
class TScoreWriter {
public:
    explicit TScoreWriter(const TNotatedSong& song) : song_(song), xml_(&bytes_) {}

    QByteArray Write()
    {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(2);
        // The false is written as standalone="no", which suits a document that refers to an
        // external DTD.
        xml_.writeStartDocument(QStringLiteral("1.0"), false);
        xml_.writeDTD(QStringLiteral("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
                                     "\"http://www.musicxml.org/dtds/partwise.dtd\">"));
        xml_.writeStartElement(QStringLiteral("score-partwise"));
        xml_.writeAttribute(QStringLiteral("version"), QStringLiteral("3.1"));
        Header();
        xml_.writeStartElement(QStringLiteral("part"));
        xml_.writeAttribute(QStringLiteral("id"), QStringLiteral("P1"));
        fifths_ = song_.Key.Fifths;
        for (std::size_t i = 0; i < song_.Measures.size(); ++i)
            Measure(i);
        xml_.writeEndElement(); // part
        xml_.writeEndElement(); // score-partwise
        xml_.writeEndDocument();
        return bytes_;
    }

private:
    // Writes what stands before the part, in the order the DTD asks for: work, identification,
    // defaults, credits, part list. An empty title, composer or lyricist leaves out its elements;
    // identification is still written, since it holds the encoding.
    void Header()
    {
        const QString title = Text(song_.Title);
        if (!title.isEmpty()) {
            xml_.writeStartElement(QStringLiteral("work"));
            xml_.writeTextElement(QStringLiteral("work-title"), title);
            xml_.writeEndElement();
        }
        xml_.writeStartElement(QStringLiteral("identification"));
        // The pairs hold pointers to the song's strings, so the names are not copied for the loop.
        for (const auto& [type, name] : {std::pair{"composer", &song_.Composer}, {"lyricist", &song_.Lyricist}}) {
            if (name->empty())
                continue;
            xml_.writeStartElement(QStringLiteral("creator"));
            xml_.writeAttribute(QStringLiteral("type"), QString::fromLatin1(type));
            xml_.writeCharacters(Text(*name));
            xml_.writeEndElement();
        }
        xml_.writeStartElement(QStringLiteral("encoding"));
        xml_.writeTextElement(QStringLiteral("software"), QStringLiteral("Tirilo"));
        xml_.writeEndElement();
        xml_.writeEndElement(); // identification
        // An A4 page in tenths of a staff space (7 mm a staff), for the
        // title and composer at its head.
        xml_.writeStartElement(QStringLiteral("defaults"));
        xml_.writeStartElement(QStringLiteral("scaling"));
        xml_.writeTextElement(QStringLiteral("millimeters"), QStringLiteral("7"));
        xml_.writeTextElement(QStringLiteral("tenths"), QStringLiteral("40"));
        xml_.writeEndElement();
        xml_.writeStartElement(QStringLiteral("page-layout"));
        xml_.writeTextElement(QStringLiteral("page-height"), QString::number(PageHeight));
        xml_.writeTextElement(QStringLiteral("page-width"), QString::number(PageWidth));
        xml_.writeEndElement();
        xml_.writeEndElement();
        // Credit positions count from the lower left corner of the page, so distances from the top
        // are subtracted from the height. The title is centred at x 600, y 1577; the composer ends
        // at x 1100, y 1437, which is 140 tenths lower.
        if (!title.isEmpty())
            Credit("title", title, PageWidth / 2, PageHeight - 120, "center", "top", 22);
        if (!song_.Composer.empty())
            Credit("composer", Text(song_.Composer), PageWidth - 100, PageHeight - 260, "right", "bottom", 10);
        xml_.writeStartElement(QStringLiteral("part-list"));
        xml_.writeStartElement(QStringLiteral("score-part"));
        // This id has to equal the one Write puts on the part element, as it is what links the
        // two. In the same way P1-I1 links the instrument to its MIDI settings.
        xml_.writeAttribute(QStringLiteral("id"), QStringLiteral("P1"));
        xml_.writeTextElement(QStringLiteral("part-name"), QStringLiteral("Gesang"));
        xml_.writeStartElement(QStringLiteral("score-instrument"));
        xml_.writeAttribute(QStringLiteral("id"), QStringLiteral("P1-I1"));
        xml_.writeTextElement(QStringLiteral("instrument-name"), QStringLiteral("Gesang"));
        xml_.writeEndElement();
        xml_.writeStartElement(QStringLiteral("midi-instrument"));
        xml_.writeAttribute(QStringLiteral("id"), QStringLiteral("P1-I1"));
        xml_.writeTextElement(QStringLiteral("midi-channel"), QStringLiteral("1"));
        // MusicXML counts MIDI programs from 1, not from 0.
        xml_.writeTextElement(QStringLiteral("midi-program"), QStringLiteral("75")); // a recorder, as children sing
        xml_.writeEndElement();
        xml_.writeEndElement(); // score-part
        xml_.writeEndElement(); // part-list
    }

    // Places one text on page 1, with x and y in tenths. A null type leaves out the credit-type
    // element.
    void Credit(const char* type, const QString& words, int x, int y, const char* justify, const char* valign,
                int fontSize)
    {
        xml_.writeStartElement(QStringLiteral("credit"));
        xml_.writeAttribute(QStringLiteral("page"), QStringLiteral("1"));
        if (type)
            xml_.writeTextElement(QStringLiteral("credit-type"), QString::fromLatin1(type));
        xml_.writeStartElement(QStringLiteral("credit-words"));
        xml_.writeAttribute(QStringLiteral("default-x"), QString::number(x));
        xml_.writeAttribute(QStringLiteral("default-y"), QString::number(y));
        xml_.writeAttribute(QStringLiteral("font-size"), QString::number(fontSize));
        xml_.writeAttribute(QStringLiteral("justify"), QString::fromLatin1(justify));
        xml_.writeAttribute(QStringLiteral("valign"), QString::fromLatin1(valign));
        xml_.writeCharacters(words);
        xml_.writeEndElement();
        xml_.writeEndElement();
    }

    void Key(const TNotationKey& key)
    {
        xml_.writeStartElement(QStringLiteral("key"));
        xml_.writeTextElement(QStringLiteral("fifths"), QString::number(key.Fifths));
        xml_.writeTextElement(QStringLiteral("mode"), key.Minor ? QStringLiteral("minor") : QStringLiteral("major"));
        xml_.writeEndElement();
    }

    void Time(const TNotationMetre& metre)
    {
        xml_.writeStartElement(QStringLiteral("time"));
        xml_.writeTextElement(QStringLiteral("beats"), QString::number(metre.Beats));
        xml_.writeTextElement(QStringLiteral("beat-type"), QString::number(metre.BeatType));
        xml_.writeEndElement();
    }

    // Calls `inside` while the barline element is open and after its bar-style, so whatever the
    // callback writes becomes a child of the barline. The callback has to close any element it
    // starts itself.
    void Barline(const char* location, const char* style, const std::function<void()>& inside)
    {
        xml_.writeStartElement(QStringLiteral("barline"));
        xml_.writeAttribute(QStringLiteral("location"), QString::fromLatin1(location));
        xml_.writeTextElement(QStringLiteral("bar-style"), QString::fromLatin1(style));
        inside();
        xml_.writeEndElement();
    }

    // Joins the passes as the number attribute of an ending wants them: {2, 3} becomes "2, 3".
    QString EndingNumbers(const std::vector<int>& passes)
    {
        QStringList numbers;
        for (int pass : passes)
            numbers << QString::number(pass);
        return numbers.join(QStringLiteral(", "));
    }

    // Writes either a sign or words: with a sign given, `words` is ignored. The sound element
    // carries the same instruction for playback and is left out if soundAttribute is null.
    void Direction(const QString& words, const char* sign, const char* soundAttribute, const char* soundValue)
    {
        xml_.writeStartElement(QStringLiteral("direction"));
        xml_.writeAttribute(QStringLiteral("placement"), QStringLiteral("above"));
        xml_.writeStartElement(QStringLiteral("direction-type"));
        if (sign)
            xml_.writeEmptyElement(QString::fromLatin1(sign));
        else
            xml_.writeTextElement(QStringLiteral("words"), words);
        xml_.writeEndElement();
        if (soundAttribute) {
            // writeEmptyElement leaves the tag open for attributes until the next element or text
            // is written, so an attribute has to follow it at once. The notes and barlines below
            // rely on this too.
            xml_.writeEmptyElement(QStringLiteral("sound"));
            xml_.writeAttribute(QString::fromLatin1(soundAttribute), QString::fromLatin1(soundValue));
        }
        xml_.writeEndElement();
    }

    // offsetQ counts from the place the measure has been written up to, not from the start of the
    // measure, and may be negative for a chord that lies further back.
    void Harmony(const TNotationChord& chord, double offsetQ)
    {
        xml_.writeStartElement(QStringLiteral("harmony"));
        xml_.writeStartElement(QStringLiteral("root"));
        // Keeps the index within Steps; an unknown step of -1 is written as C.
        const int step = std::clamp(chord.Root.Step, 0, 6);
        xml_.writeTextElement(QStringLiteral("root-step"), QString(QChar::fromLatin1(Steps[step])));
        if (chord.Root.Alter != 0)
            xml_.writeTextElement(QStringLiteral("root-alter"), QString::number(chord.Root.Alter));
        xml_.writeEndElement();
        xml_.writeStartElement(QStringLiteral("kind"));
        // The suffix as the chord is written ("m", "7"); the kind's own word names it for a program.
        const QString suffix = KindSuffix(chord.Kind);
        if (!suffix.isNull())
            xml_.writeAttribute(QStringLiteral("text"), suffix);
        xml_.writeCharacters(Text(chord.Kind.empty() ? std::string("major") : chord.Kind));
        xml_.writeEndElement();
        if (chord.Bass) {
            xml_.writeStartElement(QStringLiteral("bass"));
            xml_.writeTextElement(QStringLiteral("bass-step"),
                                  QString(QChar::fromLatin1(Steps[std::clamp(chord.Bass->Step, 0, 6)])));
            if (chord.Bass->Alter != 0)
                xml_.writeTextElement(QStringLiteral("bass-alter"), QString::number(chord.Bass->Alter));
            xml_.writeEndElement();
        }
        // Tested after rounding, so a difference smaller than half a division writes no offset.
        if (Duration(offsetQ) != 0)
            xml_.writeTextElement(QStringLiteral("offset"), QString::number(Duration(offsetQ)));
        xml_.writeEndElement();
    }

    // Derives the syllabic from two facts: whether the verse stands at the start of a word, kept
    // in begins_, and whether this syllable ends one. "Al", "le" with WordEnd false, then true,
    // gives begin, end, and the next syllable starts a word again. As begins_ outlives the note
    // and the measure, a word can run across a barline.
    void Lyric(std::size_t verse, const TNotationSyllable& syllable)
    {
        // Verses get their entry when their first syllable comes, and a new entry starts out at
        // the beginning of a word.
        if (begins_.size() <= verse)
            begins_.resize(verse + 1, true);
        const bool begins = begins_[verse];
        const char* syllabic = begins ? (syllable.WordEnd ? "single" : "begin") : (syllable.WordEnd ? "end" : "middle");
        begins_[verse] = syllable.WordEnd;
        xml_.writeStartElement(QStringLiteral("lyric"));
        xml_.writeAttribute(QStringLiteral("number"), QString::number(verse + 1));
        // Only an elision is split at its spaces; in any other syllable a space stays part of the
        // text.
        const QStringList parts = syllable.Elision ? Text(syllable.Text).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                   : QStringList{Text(syllable.Text)};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                xml_.writeTextElement(QStringLiteral("elision"), QString(QChar(0x203F)));
            // With several parts on one note, the first closes the word already begun or stands
            // alone, the last opens a word that goes on or stands alone, and those between are
            // whole words. WordEnd thus speaks of the last part: "te A" inside a word with WordEnd
            // false gives end, then begin.
            xml_.writeTextElement(QStringLiteral("syllabic"),
                                  QString::fromLatin1(parts.size() == 1 ? syllabic
                                                      : i == 0 ? (begins ? "single" : "end")
                                                      : i + 1 == parts.size() ? (syllable.WordEnd ? "single" : "begin")
                                                                              : "single"));
            xml_.writeTextElement(QStringLiteral("text"), parts[i]);
        }
        if (syllable.Extend)
            xml_.writeEmptyElement(QStringLiteral("extend"));
        xml_.writeEndElement();
    }

    // Writes one note or rest with its children in DTD order: grace, pitch or rest, duration, tie,
    // voice, type, dots, time modification, notations, lyrics. It reads fifths_ and tiedFrom_, so
    // the key of the measure and the notes before have to be dealt with first.
    void Note(const TNotationNote& note, const TNotationMeasure& measure)
    {
        xml_.writeStartElement(QStringLiteral("note"));
        if (note.Grace)
            xml_.writeEmptyElement(QStringLiteral("grace"));
        if (note.Key < 0) {
            xml_.writeEmptyElement(QStringLiteral("rest"));
            if (note.MeasureRest)
                xml_.writeAttribute(QStringLiteral("measure"), QStringLiteral("yes"));
        } else {
            const TNotationSpelling spelling = Spelt(note.Key, note.Spelling, fifths_);
            // The octave belongs to the written step, so the alteration is taken off before
            // dividing. Key 59 as C flat gives (59 + 1 - 0) / 12 - 1 = 4, and key 60 as B sharp
            // gives (60 - 1 - 11) / 12 - 1 = 3, though the sounding keys lie in octaves 3 and 4.
            const int octave = static_cast<int>(std::floor((note.Key - spelling.Alter - Naturals[spelling.Step]) / 12.0)) - 1;
            xml_.writeStartElement(QStringLiteral("pitch"));
            xml_.writeTextElement(QStringLiteral("step"), QString(QChar::fromLatin1(Steps[spelling.Step])));
            if (spelling.Alter != 0)
                xml_.writeTextElement(QStringLiteral("alter"), QString::number(spelling.Alter));
            xml_.writeTextElement(QStringLiteral("octave"), QString::number(octave));
            xml_.writeEndElement();
        }
        // A grace note takes no time and has no duration element. A whole-measure rest takes the
        // measure's length, whatever its own fields say.
        if (!note.Grace)
            xml_.writeTextElement(QStringLiteral("duration"),
                                  QString::number(Duration(note.MeasureRest ? measure.LengthQ : note.LengthQ)));
        // The test for Key >= 0 keeps rests out: their key -1 equals the "no tie" mark in
        // tiedFrom_. A note in the middle of a chain gets both a stop and a start. `tie` is for
        // the sound; `tied`, further down in the notations, is the drawn arc.
        const bool tiedOn = note.Key >= 0 && tiedFrom_ == note.Key;
        if (tiedOn) {
            xml_.writeEmptyElement(QStringLiteral("tie"));
            xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
        }
        if (note.TieStart && note.Key >= 0) {
            xml_.writeEmptyElement(QStringLiteral("tie"));
            xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
        }
        xml_.writeTextElement(QStringLiteral("voice"), QStringLiteral("1"));
        // A whole-measure rest gets no type or dots, because its Value says nothing about its
        // length.
        if (!note.MeasureRest) {
            xml_.writeTextElement(QStringLiteral("type"), QString::fromLatin1(TypeName(note.Value)));
            for (int dot = 0; dot < std::clamp(note.Dots, 0, 3); ++dot)
                xml_.writeEmptyElement(QStringLiteral("dot"));
        }
        // The ratio goes on every note of the tuplet, the bracket marks only on its first and
        // last. LengthQ already includes the ratio: a triplet eighth lasts 1/3 quarter, so it is
        // written as duration 160, type eighth, 3 in the time of 2.
        const bool tuplet = note.TupletActual > 0 && note.TupletNormal > 0 && note.TupletActual != note.TupletNormal;
        if (tuplet) {
            xml_.writeStartElement(QStringLiteral("time-modification"));
            xml_.writeTextElement(QStringLiteral("actual-notes"), QString::number(note.TupletActual));
            xml_.writeTextElement(QStringLiteral("normal-notes"), QString::number(note.TupletNormal));
            xml_.writeEndElement();
        }
        const bool tupletMarks = tuplet && (note.TupletStart || note.TupletStop);
        // This condition has to cover each of the cases inside, or a mark would be lost; it also
        // avoids an empty notations element.
        if (tiedOn || (note.TieStart && note.Key >= 0) || tupletMarks) {
            xml_.writeStartElement(QStringLiteral("notations"));
            if (tiedOn) {
                xml_.writeEmptyElement(QStringLiteral("tied"));
                xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
            }
            if (note.TieStart && note.Key >= 0) {
                xml_.writeEmptyElement(QStringLiteral("tied"));
                xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
            }
            if (tuplet && note.TupletStart) {
                xml_.writeEmptyElement(QStringLiteral("tuplet"));
                xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
                xml_.writeAttribute(QStringLiteral("bracket"), QStringLiteral("yes"));
            }
            if (tuplet && note.TupletStop) {
                xml_.writeEmptyElement(QStringLiteral("tuplet"));
                xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
            }
            xml_.writeEndElement();
        }
        // A verse without a syllable here is skipped but keeps its index, so the lyric numbers
        // stay with their verses and a word begun earlier stays open.
        for (std::size_t verse = 0; verse < note.Syllables.size(); ++verse)
            if (note.Syllables[verse])
                Lyric(verse, *note.Syllables[verse]);
        xml_.writeEndElement(); // note
        // A grace note leaves the pending tie alone, so it may stand between two tied notes. Any
        // other pitched note replaces it, with its own key or with -1.
        if (note.Key >= 0 && !note.Grace)
            tiedFrom_ = note.TieStart ? note.Key : -1;
    }

    // Writes one measure from left to right: left barlines, attributes, tempo and text, signs at
    // the start, notes with their chords, jumps at the end, right barline.
    void Measure(std::size_t index)
    {
        const TNotationMeasure& measure = song_.Measures[index];
        const bool pickup = index == 0 && song_.PickupQ > 0;
        xml_.writeStartElement(QStringLiteral("measure"));
        // A pickup is measure 0, so the first full measure is number 1 either way: index 1 after a
        // pickup, index 0 plus one without.
        xml_.writeAttribute(QStringLiteral("number"), QString::number(pickup ? 0 : song_.PickupQ > 0 ? index : index + 1));
        if (pickup)
            xml_.writeAttribute(QStringLiteral("implicit"), QStringLiteral("yes"));
        if (measure.RepeatStart)
            Barline("left", "heavy-light", [&] {
                xml_.writeEmptyElement(QStringLiteral("repeat"));
                xml_.writeAttribute(QStringLiteral("direction"), QStringLiteral("forward"));
            });
        if (!measure.Ending.empty())
            Barline("left", "light", [&] {
                xml_.writeEmptyElement(QStringLiteral("ending"));
                xml_.writeAttribute(QStringLiteral("number"), EndingNumbers(measure.Ending));
                xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
            });
        // The metre is stored in every measure without a flag for a change, so a change is found
        // by comparing with the measure before.
        const bool metreChange = index > 0 && (measure.Metre.Beats != song_.Measures[index - 1].Metre.Beats ||
                                               measure.Metre.BeatType != song_.Measures[index - 1].Metre.BeatType);
        // The first measure writes all four: divisions, key, time, clef, in the order the DTD
        // fixes. Divisions have to come before the first duration, which is counted in them.
        if (index == 0 || measure.KeyChange || metreChange) {
            xml_.writeStartElement(QStringLiteral("attributes"));
            if (index == 0)
                xml_.writeTextElement(QStringLiteral("divisions"), QString::number(Divisions));
            if (index == 0 || measure.KeyChange) {
                // In the first measure a KeyChange wins over the song's own key. fifths_ is set
                // before the notes are written, as Note spells from it.
                const TNotationKey key = measure.KeyChange ? *measure.KeyChange : song_.Key;
                fifths_ = key.Fifths;
                Key(key);
            }
            if (index == 0 || metreChange)
                Time(index == 0 ? song_.Metre : measure.Metre);
            if (index == 0) {
                xml_.writeStartElement(QStringLiteral("clef"));
                xml_.writeTextElement(QStringLiteral("sign"), QStringLiteral("G"));
                xml_.writeTextElement(QStringLiteral("line"), QStringLiteral("2"));
                xml_.writeEndElement();
            }
            xml_.writeEndElement();
        }
        if (index == 0 && song_.TempoQpm > 0) {
            // Rounded once and used for both the printed mark and the playback tempo, so the two
            // agree: 104.6 is 105 in both.
            const QString tempo = QString::number(std::lround(song_.TempoQpm));
            xml_.writeStartElement(QStringLiteral("direction"));
            xml_.writeAttribute(QStringLiteral("placement"), QStringLiteral("above"));
            xml_.writeStartElement(QStringLiteral("direction-type"));
            xml_.writeStartElement(QStringLiteral("metronome"));
            xml_.writeTextElement(QStringLiteral("beat-unit"), QStringLiteral("quarter"));
            xml_.writeTextElement(QStringLiteral("per-minute"), tempo);
            xml_.writeEndElement();
            xml_.writeEndElement();
            xml_.writeEmptyElement(QStringLiteral("sound"));
            xml_.writeAttribute(QStringLiteral("tempo"), tempo);
            xml_.writeEndElement();
        }
        if (index == 0 && !song_.TextVerses.empty()) {
            // The verses after the tune, as text under the staff where it begins
            // (notation programs take a page's text only at its head).
            // Numbered on from the verses under the notes.
            QStringList verses;
            // With three verses under the notes the first one here is "4.". The text goes in with
            // the last arg, so a percent sign and digit in a verse is not taken for a placeholder.
            for (std::size_t i = 0; i < song_.TextVerses.size(); ++i)
                verses << QString("%1. %2").arg(song_.Verses + 1 + static_cast<int>(i)).arg(Text(song_.TextVerses[i]));
            xml_.writeStartElement(QStringLiteral("direction"));
            xml_.writeAttribute(QStringLiteral("placement"), QStringLiteral("below"));
            xml_.writeStartElement(QStringLiteral("direction-type"));
            xml_.writeStartElement(QStringLiteral("words"));
            // Moves the text down by 30 tenths for each verse under the notes: -190 with three
            // verses, and -130 with one or none.
            xml_.writeAttribute(QStringLiteral("default-y"), QString::number(-100 - 30 * std::max(1, song_.Verses)));
            xml_.writeAttribute(QStringLiteral("justify"), QStringLiteral("left"));
            xml_.writeAttribute(QStringLiteral("valign"), QStringLiteral("top"));
            xml_.writeAttribute(QStringLiteral("font-size"), QStringLiteral("12"));
            xml_.writeCharacters(verses.join(QStringLiteral("\n\n")));
            xml_.writeEndElement();
            xml_.writeEndElement();
            xml_.writeEndElement();
        }
        if (measure.Jumps.Segno)
            Direction({}, "segno", "segno", "segno");
        if (measure.Jumps.Coda)
            Direction({}, "coda", "coda", "coda");
        // `position` is the time in quarters written so far in this measure. `chord` is the next
        // chord not yet written and only moves forward, which relies on Chords being sorted by
        // offset.
        std::size_t chord = 0;
        double position = 0;
        for (const TNotationNote& note : measure.Notes) {
            // A chord that starts before this note ends is written ahead of it, with its distance
            // as an offset. Over a half note at 0, chords at 0 and 1 get offsets 0 and 480, while
            // one at 2 waits for the next note. The 1e-6 keeps rounding in summed thirds from
            // pulling that one in early.
            if (!note.Grace)
                while (chord < measure.Chords.size() && measure.Chords[chord].OffsetQ < position + note.LengthQ - 1e-6) {
                    Harmony(measure.Chords[chord], measure.Chords[chord].OffsetQ - position);
                    ++chord;
                }
            if (note.OffsetQ > position + 1e-6) {
                // A gap the notation leaves: moved over, as a notation program reads it.
                xml_.writeStartElement(QStringLiteral("forward"));
                xml_.writeTextElement(QStringLiteral("duration"), QString::number(Duration(note.OffsetQ - position)));
                xml_.writeEndElement();
                position = note.OffsetQ;
            }
            Note(note, measure);
            if (!note.Grace)
                position += note.MeasureRest ? measure.LengthQ : note.LengthQ;
        }
        // Chords still left, such as one at 3.5 where the notes end at 3, are written here with an
        // offset from the end of the last note.
        for (; chord < measure.Chords.size(); ++chord)
            Harmony(measure.Chords[chord], measure.Chords[chord].OffsetQ - position);
        if (measure.Jumps.Fine)
            Direction(QStringLiteral("Fine"), nullptr, "fine", "yes");
        // The value names the label that the coda sign carries in its own sound element, just as
        // dalsegno names the segno's.
        if (measure.Jumps.ToCoda)
            Direction(QStringLiteral("Zur Coda"), nullptr, "tocoda", "coda");
        if (measure.Jumps.DaCapo)
            Direction(QStringLiteral("D.C."), nullptr, "dacapo", "yes");
        if (measure.Jumps.DalSegno)
            Direction(QStringLiteral("D.S."), nullptr, "dalsegno", "segno");
        const bool last = index + 1 == song_.Measures.size();
        // The last measure gets its closing light-heavy bar even without a repeat or an ending.
        if (measure.EndingStop || measure.RepeatEndTimes > 0 || last) {
            Barline("right", measure.RepeatEndTimes > 0 || last ? "light-heavy" : "light", [&] {
                // A bracket that starts and stops in this measure takes its own passes, as
                // openEnding_ is updated only after the barline. The DTD wants the ending before
                // the repeat.
                if (measure.EndingStop && !measure.Ending.empty()) {
                    xml_.writeEmptyElement(QStringLiteral("ending"));
                    xml_.writeAttribute(QStringLiteral("number"), EndingNumbers(measure.Ending));
                    xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
                } else if (measure.EndingStop) {
                    // The bracket was opened in an earlier measure, whose passes are repeated here
                    // so that start and stop carry the same number.
                    xml_.writeEmptyElement(QStringLiteral("ending"));
                    xml_.writeAttribute(QStringLiteral("number"), EndingNumbers(openEnding_));
                    xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
                }
                if (measure.RepeatEndTimes > 0) {
                    xml_.writeEmptyElement(QStringLiteral("repeat"));
                    xml_.writeAttribute(QStringLiteral("direction"), QStringLiteral("backward"));
                    // Two passes are what a plain repeat sign means, so the count is written from
                    // three on.
                    if (measure.RepeatEndTimes > 2)
                        xml_.writeAttribute(QStringLiteral("times"), QString::number(measure.RepeatEndTimes));
                }
            });
        }
        if (!measure.Ending.empty())
            openEnding_ = measure.Ending;
        xml_.writeEndElement(); // measure
    }

    // A reference, not a copy: the song has to outlive the writer.
    const TNotatedSong& song_;
    // Has to be declared before xml_, which is given its address: members are constructed in the
    // order of declaration.
    QByteArray bytes_;
    QXmlStreamWriter xml_;
    int fifths_ = 0;
    int tiedFrom_ = -1;           // the key the last note ties on to; -1 none
    std::vector<bool> begins_;    // per verse: the next syllable begins a word
    std::vector<int> openEnding_; // the passes of the ending bracket still open
};

} // namespace

// Each call uses a writer of its own, so no tie, open word or key carries over from one song to
// another.
QByteArray WriteMusicXml(const TNotatedSong& song)
{
    return TScoreWriter(song).Write();
}

} // namespace tirilo
