/*
 * Turns the bytes of a MusicXML score into either a timed song for playing and singing along or a
 * sheet as written. TScoreParser streams through the XML once and leaves parts, measures and
 * repeat marks; TSongBuilder works on that result, unfolding repeats and laying notes on a time
 * line for the song, or copying measure by measure for the sheet. The builder changes the parser's
 * data while it works, so a parser and a builder serve one conversion together. Positions are
 * counted in quarters until a TTempoMap turns them into milliseconds. Input that can't be used
 * ends in an EImportError thrown by Refuse.
 */
#include "import/MusicXmlReader.h"

#include "import/ChordAccompaniment.h"
#include "import/Importers.h"
#include "import/Notation.h"
#include "import/SongImport.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tirilo {
namespace {

// Slack for comparing positions and lengths in quarters: they come from divisions, and a triplet
// eighth, a third of a quarter, has no exact binary value.
constexpr double Epsilon = 1e-6;
// Beyond these a file is not a song for children (and would cost too much).
constexpr std::size_t MaxScoreBytes = 32u << 20;
// Checked before the measure list grows, so that it also bounds the memory one part can ask for.
constexpr std::size_t MaxMeasures = 10000;      // per part, as written
// Unfold ends its list of measures here instead of refusing the file; the length limit in
// milliseconds is checked separately in Build.
constexpr std::size_t MaxPlayedMeasures = 20000; // after unfolding repeats
// Tested at three points: per measure while reading, for one pass through the song in Lay, and for
// that pass times the number of verses in Build.
constexpr std::size_t MaxNotes = 400000;        // sounding notes of the whole song
constexpr double MaxSongMs = 30 * 60 * 1000.0;
constexpr int MaxRepeatTimes = 16;
constexpr double InterludeMs = 2100;            // between verses, a little over the 2 s the verse pause needs
constexpr int DrumChannel = 9;
constexpr int DefaultVelocity = 80;

[[noreturn]] void Refuse(std::string_view fileName, const std::string& reason)
{
    throw EImportError(ImportErrorText(fileName, reason));
}

// One lyric under one note. Number tells the verses apart and stays a string, because files also
// use names in its place; the builder later maps it to a verse index.
struct TLyric {
    std::string Number;
    std::string Text;       // syllables joined by an elision are one, with a space
    bool WordEnd = true;
    bool Extend = false;    // a melisma line follows
    bool Elision = false;
};

// A note, rest or cue note of one measure. The first fields serve the sound, the later ones the
// sheet, which needs rests too; that is why silent entries stay in the list and are told by Pitch
// alone.
struct TNote {
    double OffsetQ = 0;     // from the measure's start, in quarters
    double LengthQ = 0;
    int Pitch = -1;         // sounding MIDI key; -1 a rest or silent (cue) note
    bool Grace = false;
    bool TieStart = false;
    bool TieStop = false;
    std::string Voice;
    int Group = 0;          // notes of one chord share it
    int Velocity = DefaultVelocity;
    std::vector<TLyric> Lyrics;
    // As written, for the sheet.
    bool ChordMember = false; // a note of a chord after its first
    bool MeasureRest = false;
    int Value = -1;         // the written value's denominator (4 a quarter, 0 a breve); -1 none written
    int Dots = 0;
    int TupletActual = 1;
    int TupletNormal = 1;
    bool TupletStart = false;
    bool TupletStop = false;
    int Step = -1;          // 0..6 C..B as written; -1 unknown
    int Alter = 0;
};

// While a measure is read the offset counts from the measure's start; TemposPlayed makes marks
// whose offset counts from the song's start, and those are what TTempoMap expects.
struct TTempoMark {
    double OffsetQ = 0;
    double Qpm = 0;
};

// A chord symbol kept in two forms: Chord holds pitch classes for the accompaniment, the other
// fields hold steps and alterations for the sheet. Chord.StartQ is filled only on the copy that
// Accompaniment makes for each playing of the measure.
struct THarmonyMark {
    double OffsetQ = 0;
    TChordSymbol Chord;
    // As written, for the sheet.
    int RootStep = 0;
    int RootAlter = 0;
    int BassStep = -1;      // -1 no slash bass
    int BassAlter = 0;
    std::string Kind;
    std::string Text;
};

struct TMeasure {
    double LengthQ = 0;     // as far as its notes reach
    bool Implicit = false;
    // Measures that Align adds to a shorter part are never read from the file and keep this 4/4.
    int Beats = 4;
    int BeatType = 4;
    std::vector<TNote> Notes;
    std::vector<TTempoMark> Tempos;
    std::vector<THarmonyMark> Harmonies;
    int Fifths = 0;         // the key in force, as written
    bool Minor = false;
};

// What steers the singer through the measures, gathered from every part.
struct TMarks {
    bool Forward = false;
    int BackwardTimes = 0;          // 0: no repeat ends here
    // Empty where no ending starts. The single value 0 stands for an ending without a number until
    // Unfold puts its place in the group there, or Notation writes it as 1.
    std::vector<int> EndingStart;   // the passes this ending is played on
    bool EndingStop = false;
    bool Segno = false;
    bool Coda = false;
    bool ToCoda = false;
    bool DaCapo = false;
    bool DalSegno = false;
    bool Fine = false;
};

// One part with its measures and the state that carries over while it is read. In a timewise file
// the parts take turns within each measure, so this state has to live here and not in the reading
// method.
struct TPart {
    std::string Id;
    int Program = 0;        // 0..127
    int Channel = -1;       // 0..15 as the file asks; -1 none
    bool Percussion = false;
    std::map<std::string, int> Unpitched; // instrument id -> key
    std::vector<TMeasure> Measures;
    // Reading state, carried from measure to measure.
    double Divisions = 1;
    // Semitones from the written to the sounding pitch.
    int Chromatic = 0;
    int Beats = 4;
    int BeatType = 4;
    int Velocity = DefaultVelocity;
    // Counts on through the whole part, so two chords never share a number. It starts at 1 because
    // a chord note with no note before it in its measure gets group 0.
    int NextGroup = 1;
    int Fifths = 0;
    bool Minor = false;
};

struct TPlayed {
    int Measure = 0;
    int Visit = 1;          // how often the singer has come to this measure
    double StartQ = 0;
};

// Reads up to the element's end tag, so the caller must not skip the element afterwards. Text
// inside child elements is included; without that option the reader would raise an error on a
// nested element.
std::string Text(QXmlStreamReader& xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
}

// Consumes the element as Text does. The fallback covers missing or unreadable text and also
// values that parse but aren't finite, which would otherwise spread through positions and lengths.
double Number(QXmlStreamReader& xml, double fallback = 0)
{
    bool ok = false;
    const double value = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Looks only at the current start tag and leaves the reader there, so the element still has to be
// read or skipped by the caller. A missing attribute gives the fallback.
double Attribute(const QXmlStreamReader& xml, const char* name, double fallback = 0)
{
    bool ok = false;
    const double value = xml.attributes().value(QLatin1String(name)).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

std::string AttributeText(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString().trimmed().toStdString();
}

// A number of the file as a whole number within [low, high].
int Whole(double value, int low, int high)
{
    // Clamping comes before rounding so that a huge value can't fall outside the range of int.
    return static_cast<int>(std::lround(std::clamp(value, static_cast<double>(low), static_cast<double>(high))));
}

bool Is(const QXmlStreamReader& xml, const char* name)
{
    // Compares the local name, without a namespace prefix.
    return xml.name() == QLatin1String(name);
}

// Pitch class of a natural note, counted in semitones from C: "C" is index 2 and gives 0, "A"
// gives 9. Anything but one capital letter from A to G gives -1, which callers take as no pitch.
int StepClass(std::string_view step)
{
    static constexpr int classes[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (step.size() != 1 || step[0] < 'A' || step[0] > 'G')
        return -1;
    return classes[step[0] - 'A'];
}

// Quarters of a note type ("quarter", "eighth", ...), for notes that give no duration.
double TypeQuarters(std::string_view type)
{
    // The transparent comparison lets find take the string_view directly, without building a
    // string for each note.
    static const std::map<std::string, double, std::less<>> types = {
        {"maxima", 32}, {"long", 16}, {"breve", 8}, {"whole", 4}, {"half", 2}, {"quarter", 1},
        {"eighth", 0.5}, {"16th", 0.25}, {"32nd", 0.125}, {"64th", 1.0 / 16}, {"128th", 1.0 / 32},
        {"256th", 1.0 / 64}, {"512th", 1.0 / 128}, {"1024th", 1.0 / 256},
    };
    auto found = types.find(type);
    // 0 is no length of a known type, so callers use it as "no usable type".
    return found == types.end() ? 0 : found->second;
}

// "1, 2" -> {1, 2}; numbers out of any sane range are dropped.
std::vector<int> EndingNumbers(const std::string& text)
{
    std::vector<int> numbers;
    int value = -1;
    // The added comma closes the last number like the ones before it. For "1, 2" the comma stores
    // 1, the space finds nothing open, and the added comma stores 2.
    for (char c : text + ",") {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long row of digits from overflowing; the largest step is 1000 * 10 +
            // 9.
            value = std::min(1000, (value < 0 ? 0 : value * 10) + (c - '0'));
        } else {
            // Drops 0 as well as empty places, which leaves 0 free to mark an ending without a
            // number.
            if (value > 0)
                numbers.push_back(value);
            value = -1;
        }
    }
    return numbers;
}

// A pull parser over one score. The Read methods start on an element's start tag and use it up to
// its end tag, so in their loops each child has to be read or skipped, or the loop would take the
// child's end for its own. ReadSound is the exception. The public fields are complete once Parse
// has returned.
class TScoreParser {
public:
    // The byte array wraps the caller's bytes without copying them, and the file name is a view
    // too, so both must outlive the parser.
    TScoreParser(std::span<const std::uint8_t> bytes, std::string_view fileName)
        : xml_(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size()))),
          fileName_(fileName)
    {
        // Entities a file declares for itself are not expanded beyond a little
        // text; nothing outside the file is ever fetched.
        xml_.setEntityExpansionLimit(1024);
    }

    // Goes on to the document's end after the score, so that damage behind it is noticed too. An
    // element at this level that is not one of the two score roots is refused.
    void Parse()
    {
        bool root = false;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.tokenType() == QXmlStreamReader::DTD && !xml_.entityDeclarations().isEmpty())
                Refuse(fileName_, "die Datei erklärt eigene Textbausteine, wie es kein Notenprogramm tut");
            if (!xml_.isStartElement())
                continue;
            if (Is(xml_, "score-partwise")) {
                root = true;
                ReadScore(false);
            } else if (Is(xml_, "score-timewise")) {
                root = true;
                ReadScore(true);
            } else {
                Refuse(fileName_, "es ist keine MusicXML-Datei mit Noten");
            }
        }
        // On broken XML the reading loops simply stop, as readNextStartElement then returns false.
        // This check is what keeps a half-read score from passing as a whole one, and it comes
        // before the root check so that the line number is reported.
        if (xml_.hasError())
            Refuse(fileName_, "die MusicXML-Datei ist beschädigt (in Zeile " +
                                  std::to_string(xml_.lineNumber()) + ")");
        if (!root)
            Refuse(fileName_, "es ist keine MusicXML-Datei mit Noten");
    }

    std::string Title;
    std::string Composer;
    std::string Lyricist;
    // In the order in which their ids first turn up, usually that of the part list. The builder
    // refers to parts by index here.
    std::vector<TPart> Parts;
    // One entry per written measure, shared by the parts: a repeat written in one part steers them
    // all.
    std::vector<TMarks> Marks;

private:
    // Handles both layouts. Partwise, a part holds its measures and the index restarts with each
    // part element; timewise, a measure holds the parts and measures_ counts the measures for all
    // of them.
    void ReadScore(bool timewise)
    {
        std::string creditTitle;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "work")) {
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "work-title"))
                        workTitle_ = Text(xml_);
                    else
                        xml_.skipCurrentElement();
                }
            } else if (Is(xml_, "identification")) {
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "creator")) {
                        // Attributes must be taken before Text, which moves the reader past the
                        // start tag.
                        const std::string type = AttributeText(xml_, "type");
                        const std::string name = Text(xml_);
                        if (type == "composer" && Composer.empty())
                            Composer = name;
                        else if ((type == "lyricist" || type == "poet") && Lyricist.empty())
                            Lyricist = name;
                    } else {
                        xml_.skipCurrentElement();
                    }
                }
            } else if (Is(xml_, "movement-title")) {
                movementTitle_ = Text(xml_);
            } else if (Is(xml_, "credit")) {
                ReadCredit(creditTitle);
            } else if (Is(xml_, "part-list")) {
                ReadPartList();
            } else if (!timewise && Is(xml_, "part")) {
                // The reference stays valid because reading measures adds no part; PartById may
                // move the list when it adds one.
                TPart& part = PartById(AttributeText(xml_, "id"));
                std::size_t index = 0;
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "measure"))
                        ReadMeasure(part, index++);
                    else
                        xml_.skipCurrentElement();
                }
            } else if (timewise && Is(xml_, "measure")) {
                // Read here because in this layout the attribute sits on the measure, while the
                // body is read from the part elements inside it.
                const bool implicit = AttributeText(xml_, "implicit") == "yes";
                const std::size_t index = measures_++;
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "part"))
                        ReadMeasureBody(PartById(AttributeText(xml_, "id")), index, implicit);
                    else
                        xml_.skipCurrentElement();
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
        // Decided only after the whole score is read, so the order of these elements in the file
        // doesn't matter: the work's title comes first, then the movement's, then a credit marked
        // as title.
        Title = !workTitle_.empty() ? workTitle_ : !movementTitle_.empty() ? movementTitle_ : creditTitle;
    }

    void ReadCredit(std::string& creditTitle)
    {
        bool title = false;
        std::string words;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "credit-type"))
                title = title || Text(xml_) == "title";
            else if (Is(xml_, "credit-words") && words.empty())
                words = Text(xml_);
            else
                xml_.skipCurrentElement();
        }
        // The first title credit with words wins; one without words leaves the place open for a
        // later one.
        if (title && creditTitle.empty())
            creditTitle = words;
    }

    // Takes channel, program and percussion keys from each part's MIDI instruments. The file
    // counts them from 1 and the code from 0, so program 25 becomes 24.
    void ReadPartList()
    {
        while (xml_.readNextStartElement()) {
            if (!Is(xml_, "score-part")) {
                xml_.skipCurrentElement();
                continue;
            }
            TPart& part = PartById(AttributeText(xml_, "id"));
            // Needed beside Program because 0 is a real program and can't mean "not set yet".
            bool programSet = false;
            while (xml_.readNextStartElement()) {
                if (Is(xml_, "midi-instrument")) {
                    const std::string instrument = AttributeText(xml_, "id");
                    while (xml_.readNextStartElement()) {
                        if (Is(xml_, "midi-channel")) {
                            // The bounds lie one beyond the real range on purpose: a channel of 40
                            // becomes 17 and fails the test below, where a clamp to 16 would turn
                            // it into a channel the file never asked for.
                            const int channel = Whole(Number(xml_), 0, 17);
                            if (part.Channel < 0 && channel >= 1 && channel <= 16)
                                part.Channel = channel - 1;
                            // One instrument on channel 10 is enough to make the whole part
                            // percussion, even if another instrument's channel was taken as the
                            // part's own.
                            part.Percussion = part.Percussion || channel == DrumChannel + 1;
                        } else if (Is(xml_, "midi-program")) {
                            const int program = Whole(Number(xml_), 0, 129);
                            if (!programSet && program >= 1 && program <= 128) {
                                part.Program = program - 1;
                                programSet = true;
                            }
                        } else if (Is(xml_, "midi-unpitched")) {
                            // Kept per instrument id because the notes of a drum part name their
                            // instrument; ReadNote looks the key up there.
                            const int key = Whole(Number(xml_), 0, 129);
                            if (key >= 1 && key <= 128)
                                part.Unpitched[instrument] = key - 1;
                        } else {
                            xml_.skipCurrentElement();
                        }
                    }
                } else {
                    xml_.skipCurrentElement();
                }
            }
        }
    }

    // Finds the part or adds it, so a part that the part list leaves out is still read. The
    // returned reference holds until the next part is added.
    TPart& PartById(const std::string& id)
    {
        for (TPart& part : Parts)
            if (part.Id == id)
                return part;
        if (Parts.size() >= 64)
            Refuse(fileName_, "die Noten haben mehr als 64 Stimmen");
        Parts.push_back({});
        Parts.back().Id = id;
        return Parts.back();
    }

    // Grows the list to reach the index. As growing may move the entries, the reference should not
    // be kept across a call with another index.
    TMarks& MarksAt(std::size_t index)
    {
        if (Marks.size() <= index)
            Marks.resize(index + 1);
        return Marks[index];
    }

    void ReadMeasure(TPart& part, std::size_t index)
    {
        ReadMeasureBody(part, index, AttributeText(xml_, "implicit") == "yes");
    }

    // Walks through the measure with a cursor in quarters that notes, backup and forward move.
    // With four quarters in one voice, a backup of 4 and a half note in a second voice, the cursor
    // goes 4, 0, 2, while reach stays 4 and becomes the measure's length.
    void ReadMeasureBody(TPart& part, std::size_t index, bool implicit)
    {
        if (index >= MaxMeasures)
            Refuse(fileName_, "das Lied ist länger als 30 Minuten");
        if (part.Measures.size() <= index)
            part.Measures.resize(index + 1);
        // Called for its growing alone: Unfold walks through the marks, so a measure without any
        // mark needs an entry too.
        MarksAt(index);
        TMeasure& measure = part.Measures[index];
        measure.Implicit = measure.Implicit || implicit;
        // Cursor is where the next note starts; lastStart and lastGroup belong to the last note
        // that moved it, and a chord's further notes go there.
        double cursor = 0;
        double lastStart = 0;
        double reach = 0;
        int lastGroup = 0;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "attributes")) {
                ReadAttributes(part);
            } else if (Is(xml_, "note")) {
                ReadNote(part, measure, cursor, lastStart, lastGroup);
                reach = std::max(reach, cursor);
            } else if (Is(xml_, "backup") || Is(xml_, "forward")) {
                const bool forward = Is(xml_, "forward");
                double length = 0;
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "duration"))
                        length = std::max(0.0, Number(xml_)) / part.Divisions;
                    else
                        xml_.skipCurrentElement();
                }
                // A backup longer than what has been written stops at the barline, so offsets
                // never turn negative.
                cursor = forward ? cursor + length : std::max(0.0, cursor - length);
                // Counts a forward as well, so silence skipped at a measure's end still belongs to
                // its length.
                reach = std::max(reach, cursor);
            } else if (Is(xml_, "direction")) {
                ReadDirection(part, measure, cursor, index);
            } else if (Is(xml_, "sound")) {
                ReadSound(part, measure, cursor, index);
                // ReadSound leaves the reader on the start tag, so the element has to be skipped
                // here.
                xml_.skipCurrentElement();
            } else if (Is(xml_, "harmony")) {
                ReadHarmony(part, measure, cursor);
            } else if (Is(xml_, "barline")) {
                ReadBarline(index);
            } else {
                xml_.skipCurrentElement();
            }
            // Bounds a measure by its length as MaxNotes does by its notes: 1000 quarters is far
            // beyond any metre and would strain the time line.
            if (cursor > 1000)
                Refuse(fileName_, "das Lied ist länger als 30 Minuten");
        }
        // Taken after the measure's contents, because the attributes elements that set them stand
        // inside it. A measure without any inherits the values of the one before through the part.
        measure.Beats = part.Beats;
        measure.BeatType = part.BeatType;
        measure.Fifths = part.Fifths;
        measure.Minor = part.Minor;
        measure.LengthQ = std::max(measure.LengthQ, reach);
    }

    void ReadAttributes(TPart& part)
    {
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "divisions")) {
                // Durations are divided by this, so zero, negative or huge values are ignored and
                // the earlier one stays in force.
                const double divisions = Number(xml_);
                if (divisions > Epsilon && divisions < 1e7)
                    part.Divisions = divisions;
            } else if (Is(xml_, "time")) {
                // Both start at 0 so that a time element lacking one of them is recognised below
                // and leaves the metre as it was; the metre is later divided by BeatType.
                int beats = 0;
                int beatType = 0;
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "beats")) {
                        // "3+2" is five beats
                        for (const QString& term : QString::fromStdString(Text(xml_)).split(QLatin1Char('+')))
                            beats += std::clamp(term.trimmed().toInt(), 0, 64);
                    } else if (Is(xml_, "beat-type")) {
                        beatType = Whole(Number(xml_), 0, 64);
                    } else {
                        xml_.skipCurrentElement();
                    }
                }
                if (beats > 0 && beatType > 0) {
                    part.Beats = beats;
                    part.BeatType = beatType;
                }
            } else if (Is(xml_, "key")) {
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "fifths"))
                        part.Fifths = Whole(Number(xml_), -7, 7);
                    else if (Is(xml_, "mode"))
                        part.Minor = Text(xml_) == "minor";
                    else
                        xml_.skipCurrentElement();
                }
            } else if (Is(xml_, "transpose")) {
                // Start at 0, so a new transposition replaces the old one instead of adding to it.
                // A chromatic of -2 with an octave change of -1 gives -2 - 12 = -14 semitones.
                int chromatic = 0;
                int octaves = 0;
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "chromatic"))
                        chromatic = Whole(Number(xml_), -48, 48);
                    else if (Is(xml_, "octave-change"))
                        octaves = Whole(Number(xml_), -4, 4);
                    else
                        xml_.skipCurrentElement();
                }
                part.Chromatic = chromatic + 12 * octaves;
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    // Gathers all children first and works out length, place and pitch afterwards, because they
    // depend on each other: the length needs type, dots and tuplet together, and a grace or chord
    // mark changes where the note goes.
    void ReadNote(TPart& part, TMeasure& measure, double& cursor, double& lastStart, int& lastGroup)
    {
        TNote note;
        note.Velocity = part.Velocity;
        // Dynamics are a percentage of velocity 90, so 100 gives 90 and 150 is held at 127. The
        // lower end is 1 because a note-on with velocity 0 means note-off. This applies to the one
        // note; ReadSound sets the part's value.
        if (const double dynamics = Attribute(xml_, "dynamics", -1); dynamics >= 0)
            note.Velocity = Whole(dynamics * 0.9, 1, 127);
        bool chord = false;
        bool rest = false;
        bool cue = false;
        bool wholeMeasure = false;
        // Optional, so that a written duration of 0 differs from none at all, where the note's
        // type has to give the length.
        std::optional<double> duration;
        double typeQ = 0;
        int dots = 0;
        double actual = 1;
        double normal = 1;
        int step = -1;
        double alter = 0;
        int octave = 4;
        std::string instrument;
        int writtenStep = -1;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "chord")) {
                chord = true;
                xml_.skipCurrentElement();
            } else if (Is(xml_, "grace")) {
                note.Grace = true;
                xml_.skipCurrentElement();
            } else if (Is(xml_, "cue")) {
                cue = true;
                xml_.skipCurrentElement();
            } else if (Is(xml_, "pitch") || Is(xml_, "unpitched")) {
                // unpitched notes make a percussion part, whatever channel it asks for
                part.Percussion = part.Percussion || Is(xml_, "unpitched");
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "step") || Is(xml_, "display-step")) {
                        const std::string name = Text(xml_);
                        step = StepClass(name);
                        // The step counted along the white keys, for the sheet, while step counts
                        // semitones: "A" gives 5 here and 9 there. A name that StepClass refuses
                        // may be empty, so its first letter is only looked at when step is valid.
                        writtenStep = step < 0 ? -1 : static_cast<int>(std::string_view("CDEFGAB").find(name[0]));
                    }
                    else if (Is(xml_, "alter"))
                        alter = std::clamp(Number(xml_), -4.0, 4.0);
                    else if (Is(xml_, "octave") || Is(xml_, "display-octave"))
                        octave = Whole(Number(xml_, 4), -1, 9);
                    else
                        xml_.skipCurrentElement();
                }
            } else if (Is(xml_, "rest")) {
                rest = true;
                wholeMeasure = AttributeText(xml_, "measure") == "yes";
                xml_.skipCurrentElement();
            } else if (Is(xml_, "duration")) {
                duration = std::max(0.0, Number(xml_));
            } else if (Is(xml_, "tie")) {
                const std::string type = AttributeText(xml_, "type");
                note.TieStart = note.TieStart || type == "start";
                note.TieStop = note.TieStop || type == "stop";
                xml_.skipCurrentElement();
            } else if (Is(xml_, "instrument")) {
                instrument = AttributeText(xml_, "id");
                xml_.skipCurrentElement();
            } else if (Is(xml_, "voice")) {
                note.Voice = Text(xml_);
            } else if (Is(xml_, "type")) {
                const std::string type = Text(xml_);
                typeQ = TypeQuarters(type);
                // An eighth, 0.5 quarters, gives 4 / 0.5 = 8. A breve or longer would give a
                // fraction and is written as 0 instead; an unknown type stays -1.
                note.Value = typeQ >= 8 ? 0 : typeQ > 0 ? Whole(4 / typeQ, 1, 1024) : -1;
            } else if (Is(xml_, "dot")) {
                // The length below uses up to eight dots; the sheet gets three at the most.
                dots = std::min(dots + 1, 8);
                xml_.skipCurrentElement();
            } else if (Is(xml_, "time-modification")) {
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "actual-notes"))
                        actual = Number(xml_, 1);
                    else if (Is(xml_, "normal-notes"))
                        normal = Number(xml_, 1);
                    else
                        xml_.skipCurrentElement();
                }
            } else if (Is(xml_, "notations")) {
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "tuplet")) {
                        const std::string type = AttributeText(xml_, "type");
                        note.TupletStart = note.TupletStart || type == "start";
                        note.TupletStop = note.TupletStop || type == "stop";
                    }
                    // Applies to the tuplet element as well, whose attributes have been read by
                    // now.
                    xml_.skipCurrentElement();
                }
            } else if (Is(xml_, "lyric")) {
                ReadLyric(note);
            } else {
                xml_.skipCurrentElement();
            }
        }
        note.ChordMember = chord;
        // A rest without a note type counts as a whole-measure rest too, even if the measure
        // attribute is missing.
        note.MeasureRest = rest && (wholeMeasure || typeQ == 0);
        note.Dots = std::min(dots, 3);
        // A ratio outside 1 to 64 leaves the sheet at 1 to 1, so WrittenValue never divides by
        // zero. It does not touch a length taken from the duration.
        if (actual >= 1 && normal >= 1 && actual <= 64 && normal <= 64) {
            note.TupletActual = static_cast<int>(std::lround(actual));
            note.TupletNormal = static_cast<int>(std::lround(normal));
        }
        // In a transposing part the written step names another note than the one that sounds, so
        // the step stays unknown there and the sheet has only the sounding key to go by.
        if (!part.Chromatic && writtenStep >= 0) {
            note.Step = writtenStep;
            note.Alter = static_cast<int>(std::lround(alter));
        }
        if (note.Grace) {
            // A grace note takes no time in the measure; Emit gives it a short sounding length
            // later.
            note.LengthQ = 0;
        } else if (duration) {
            // A written duration wins over type, dots and tuplet: with 480 divisions, 720 is 1.5
            // quarters.
            note.LengthQ = *duration / part.Divisions;
        } else if (wholeMeasure || typeQ == 0) {
            // A rest fills the measure by its metre, 6 * 4 / 8 = 3 quarters in 6/8. A note with
            // neither duration nor type gets no length, and Emit then leaves it out.
            note.LengthQ = rest ? part.Beats * 4.0 / part.BeatType : 0;
        } else {
            // Each dot adds half of what the one before added: a quarter with one dot is 2 - 0.5 =
            // 1.5, with two dots 2 - 0.25 = 1.75. A triplet eighth comes to 0.5 * 2 / 3, a third
            // of a quarter.
            note.LengthQ = typeQ * (2 - std::pow(0.5, dots));
            if (actual > Epsilon && normal > Epsilon)
                note.LengthQ *= normal / actual;
        }
        if (!std::isfinite(note.LengthQ) || note.LengthQ > 1000)
            Refuse(fileName_, "das Lied ist länger als 30 Minuten");
        // Further notes of a chord start with its first note, share its group and don't move the
        // cursor; otherwise a triad would last three times as long. Grace notes take the other
        // branch even inside a chord: they stand at the cursor, get a group each and don't move
        // it.
        if (chord && !note.Grace) {
            note.OffsetQ = lastStart;
            note.Group = lastGroup;
        } else {
            note.OffsetQ = cursor;
            note.Group = part.NextGroup++;
            lastGroup = note.Group;
            if (!note.Grace) {
                lastStart = cursor;
                cursor += note.LengthQ;
            }
        }
        // Rests and cue notes keep pitch -1, so they hold their place in the measure without
        // sounding.
        if (!rest && !cue) {
            auto unpitched = part.Unpitched.find(instrument);
            // A drum note's key comes from the instrument it names; only if that is unknown does
            // the place where it is drawn on the staff decide.
            if (part.Percussion && unpitched != part.Unpitched.end()) {
                note.Pitch = unpitched->second;
            } else if (step >= 0) {
                // C in octave 4 gives (4 + 1) * 12 + 0 = 60, middle C; F sharp in octave 5 gives
                // 72 + 5 + 1 = 78. Drum keys name instruments and are not transposed.
                note.Pitch = (octave + 1) * 12 + step + static_cast<int>(std::lround(alter)) +
                             (part.Percussion ? 0 : part.Chromatic);
            }
            // A key outside MIDI's range becomes silent instead of wrapping into a wrong note.
            if (note.Pitch < 0 || note.Pitch > 127)
                note.Pitch = -1;
        }
        // Cue notes show what someone else plays; dropping their words keeps them from being
        // counted when the melody is chosen.
        if (cue)
            note.Lyrics.clear();
        if (measure.Notes.size() >= MaxNotes)
            Refuse(fileName_, "das Lied hat zu viele Noten");
        measure.Notes.push_back(std::move(note));
    }

    void ReadLyric(TNote& note)
    {
        TLyric lyric;
        // Number, then name, then "1": lyrics without either end up in one and the same verse. It
        // is read before the loop, while the reader is still on the lyric's start tag.
        lyric.Number = AttributeText(xml_, "number");
        if (lyric.Number.empty())
            lyric.Number = AttributeText(xml_, "name");
        if (lyric.Number.empty())
            lyric.Number = "1";
        std::string first;
        std::string last;
        // Set by an elision until the next text: "de", an elision and "e" give "de e", one
        // syllable with a space within. Two texts without an elision between them are put together
        // directly.
        bool joined = false;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "syllabic")) {
                last = Text(xml_);
                if (first.empty())
                    first = last;
            } else if (Is(xml_, "text")) {
                const std::string text = Text(xml_);
                if (!text.empty()) {
                    if (joined && !lyric.Text.empty())
                        lyric.Text += ' ';
                    lyric.Text += text;
                }
                joined = false;
            } else if (Is(xml_, "elision")) {
                joined = true;
                lyric.Elision = true;
                xml_.skipCurrentElement();
            } else if (Is(xml_, "extend")) {
                const std::string type = AttributeText(xml_, "type");
                // An extend element without a type opens a melisma line as "start" does; "stop"
                // and "continue" don't.
                lyric.Extend = lyric.Extend || type.empty() || type == "start";
                xml_.skipCurrentElement();
            } else {
                xml_.skipCurrentElement();
            }
        }
        // The last syllabic decides, because with an elision the syllable's end belongs to the
        // second word: "end" followed by "begin" means that the word goes on. Without any syllabic
        // the lyric is a word of its own.
        lyric.WordEnd = last.empty() || last == "single" || last == "end";
        if (note.Lyrics.size() < 64)
            note.Lyrics.push_back(std::move(lyric));
    }

    // Reads one direction for its tempo and its sound attributes. The metronome mark is held back
    // until the loop ends, because the offset that shifts it comes after it.
    void ReadDirection(TPart& part, TMeasure& measure, double cursor, std::size_t index)
    {
        double metronome = 0; // quarters per minute; 0 none
        double offset = 0;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "direction-type")) {
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "metronome"))
                        metronome = ReadMetronome();
                    else
                        xml_.skipCurrentElement();
                }
            } else if (Is(xml_, "offset")) {
                offset = Number(xml_) / part.Divisions;
            } else if (Is(xml_, "sound")) {
                ReadSound(part, measure, cursor, index);
                // A sound element's tempo says exactly how fast to play, so the printed metronome
                // mark is dropped; ReadSound has already stored the tempo. The attribute can still
                // be read because the reader has stayed on the start tag.
                if (Attribute(xml_, "tempo", 0) > 0)
                    metronome = 0;
                xml_.skipCurrentElement();
            } else {
                xml_.skipCurrentElement();
            }
        }
        // An offset may be negative, and the mark then stops at the measure's start.
        if (metronome > 0 && std::abs(offset) < 1000)
            measure.Tempos.push_back({std::max(0.0, cursor + offset), metronome});
    }

    // Quarters per minute of a metronome mark; 0 if it names none.
    double ReadMetronome()
    {
        double unit = 0;
        double perMinute = 0;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "beat-unit"))
                unit = TypeQuarters(Text(xml_));
            else if (Is(xml_, "beat-unit-dot"))
                unit *= 1.5, xml_.skipCurrentElement();
            else if (Is(xml_, "per-minute"))
                perMinute = QString::fromStdString(Text(xml_)).toDouble();
            else
                xml_.skipCurrentElement();
        }
        // Text that is no plain number gives 0 and so no tempo, as does a mark that equates two
        // note values. The negated comparison also turns away a value that isn't a number.
        if (unit <= 0 || !(perMinute > 0) || !std::isfinite(perMinute))
            return 0;
        // A dotted quarter at 60 has a unit of 1 * 1.5 and gives 60 * 1.5 = 90 quarters per
        // minute.
        return perMinute * unit;
    }

    // A <sound> element's attributes; the reader stays on its start tag.
    void ReadSound(TPart& part, TMeasure& measure, double cursor, std::size_t index)
    {
        if (const double tempo = Attribute(xml_, "tempo", 0); tempo > 0)
            measure.Tempos.push_back({cursor, tempo});
        // Stays in force for the part's later notes until the next such sound; a note's own
        // dynamics still go before it.
        if (const double dynamics = Attribute(xml_, "dynamics", -1); dynamics >= 0)
            part.Velocity = Whole(dynamics * 0.9, 1, 127);
        TMarks& marks = MarksAt(index);
        const QXmlStreamAttributes attributes = xml_.attributes();
        // Marks are only ever added, never cleared, since several parts may describe the same
        // measure and a part without the sign must not take it away.
        marks.DaCapo = marks.DaCapo || attributes.value(QLatin1String("dacapo")) == QLatin1String("yes");
        marks.DalSegno = marks.DalSegno || attributes.hasAttribute(QLatin1String("dalsegno"));
        marks.Segno = marks.Segno || attributes.hasAttribute(QLatin1String("segno"));
        marks.Coda = marks.Coda || attributes.hasAttribute(QLatin1String("coda"));
        marks.ToCoda = marks.ToCoda || attributes.hasAttribute(QLatin1String("tocoda"));
        marks.Fine = marks.Fine || attributes.hasAttribute(QLatin1String("fine"));
    }

    void ReadHarmony(TPart& part, TMeasure& measure, double cursor)
    {
        int root = -1;
        double rootAlter = 0;
        int bass = -1;
        double bassAlter = 0;
        std::string kind = "major";
        std::string kindText;
        double offset = 0;
        int rootStep = -1;
        int bassStep = -1;
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "root") || Is(xml_, "bass")) {
                // Noted before the inner loop moves the reader on; it sends both elements'
                // children to their own variables.
                const bool isRoot = Is(xml_, "root");
                int& step = isRoot ? root : bass;
                double& alter = isRoot ? rootAlter : bassAlter;
                while (xml_.readNextStartElement()) {
                    if (Is(xml_, "root-step") || Is(xml_, "bass-step")) {
                        const std::string name = Text(xml_);
                        step = StepClass(name);
                        (isRoot ? rootStep : bassStep) =
                            step < 0 ? -1 : static_cast<int>(std::string_view("CDEFGAB").find(name[0]));
                    }
                    else if (Is(xml_, "root-alter") || Is(xml_, "bass-alter"))
                        alter = std::clamp(Number(xml_), -2.0, 2.0);
                    else
                        xml_.skipCurrentElement();
                }
            } else if (Is(xml_, "kind")) {
                kindText = AttributeText(xml_, "text");
                kind = Text(xml_);
            } else if (Is(xml_, "offset")) {
                offset = Number(xml_) / part.Divisions;
            } else {
                xml_.skipCurrentElement();
            }
        }
        // Without a readable root there is no chord to play or to print, and the kind "none" says
        // that no chord sounds.
        if (root < 0 || kind == "none" || std::abs(offset) > 1000)
            return;
        THarmonyMark mark;
        mark.OffsetQ = std::max(0.0, cursor + offset);
        // Adding 12 before the remainder keeps it from turning negative: C flat is (0 - 1 + 12) %
        // 12 = 11, the same key as B.
        mark.Chord.Root = (root + static_cast<int>(std::lround(rootAlter)) + 12) % 12;
        mark.Chord.Tones = ChordTones(mark.Chord.Root, kind);
        // Without a slash bass the root is the bass; BassStep stays -1 all the same, so that the
        // sheet prints no slash.
        mark.Chord.Bass = bass < 0 ? mark.Chord.Root : (bass + static_cast<int>(std::lround(bassAlter)) + 12) % 12;
        mark.RootStep = rootStep;
        mark.RootAlter = static_cast<int>(std::lround(rootAlter));
        mark.BassStep = bass < 0 ? -1 : bassStep;
        mark.BassAlter = static_cast<int>(std::lround(bassAlter));
        mark.Kind = kind.empty() ? "major" : kind;
        mark.Text = kindText;
        if (measure.Harmonies.size() < 256)
            measure.Harmonies.push_back(std::move(mark));
    }

    void ReadBarline(std::size_t index)
    {
        TMarks& marks = MarksAt(index);
        while (xml_.readNextStartElement()) {
            if (Is(xml_, "repeat")) {
                if (AttributeText(xml_, "direction") == "forward") {
                    marks.Forward = true;
                } else {
                    // Times is the total number of passes, 2 if not given. A repeat sign whose
                    // direction is missing counts as a backward one.
                    marks.BackwardTimes = Whole(Attribute(xml_, "times", 2), 1, MaxRepeatTimes);
                }
                xml_.skipCurrentElement();
            } else if (Is(xml_, "ending")) {
                const std::string type = AttributeText(xml_, "type");
                if (type == "start") {
                    // An ending without a number is numbered by its place (below).
                    std::vector<int> numbers = EndingNumbers(AttributeText(xml_, "number"));
                    marks.EndingStart = numbers.empty() ? std::vector<int>{0} : std::move(numbers);
                } else if (type == "stop" || type == "discontinue") {
                    // Both ways of closing an ending count alike; they differ only in how the
                    // bracket is drawn.
                    marks.EndingStop = true;
                }
                xml_.skipCurrentElement();
            } else if (Is(xml_, "segno")) {
                marks.Segno = true;
                xml_.skipCurrentElement();
            } else if (Is(xml_, "coda")) {
                marks.Coda = true;
                xml_.skipCurrentElement();
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    QXmlStreamReader xml_;
    std::string_view fileName_;
    std::string workTitle_;
    std::string movementTitle_;
    // The index of the next measure in a timewise file, where no part could keep the count for the
    // others.
    std::size_t measures_ = 0;
};

// The measures in the order a singer sings them: repeats taken as often as
// marked, endings on their passes, da capo and dal segno taken once each,
// then to the coda or to the fine; after a jump, repeats are not taken again
// and only the last ending of each is played.
std::vector<int> Unfold(std::vector<TMarks> marks)
{
    // The marks are a copy, as endings without a number are filled in below; the score keeps its
    // own for the sheet.
    const int n = static_cast<int>(marks.size());
    // Where each ending's measures stop, whether it is the last of its group,
    // where its group starts, and the repeat whose passes choose it.
    std::vector<int> endingEnd(n, -1);
    std::vector<bool> lastEnding(n, false);
    std::vector<std::vector<int>> endingOf(n);
    std::vector<int> groupStart(n, -1);
    std::vector<int> groupRepeat(n, -1);
    // Goes from ending to ending. Endings that directly follow each other form a group, named by
    // the index of its first measure; place numbers them within it.
    for (int i = 0, place = 0, group = -1; i < n; ++i) {
        if (marks[i].EndingStart.empty())
            continue;
        const bool follows = i > 0 && !endingOf[i - 1].empty();
        place = follows ? place + 1 : 1;
        group = follows ? group : i;
        // An ending without a number takes its place: the second of two such endings is played on
        // the second pass.
        if (marks[i].EndingStart == std::vector<int>{0})
            marks[i].EndingStart = {place};
        // It ends where it says it stops (else at its first repeat sign, else
        // before the next ending).
        int j = i;
        // Extends the ending to the measure with its stop mark, or else to the one before the next
        // ending or to the song's end.
        while (j + 1 < n && !marks[j].EndingStop && marks[j + 1].EndingStart.empty())
            ++j;
        // An ending never closed would otherwise run on past its repeat sign and take in music
        // that belongs to every pass.
        if (!marks[j].EndingStop)
            for (int k = i; k < j; ++k)
                if (marks[k].BackwardTimes) {
                    j = k;
                    break;
                }
        endingEnd[i] = j;
        for (int k = i; k <= j; ++k) {
            endingOf[k] = marks[i].EndingStart;
            groupStart[k] = group;
        }
        // The last ending is the one that nothing follows; it is the only one of its group still
        // played after a jump.
        lastEnding[i] = j + 1 >= n || marks[j + 1].EndingStart.empty();
        i = j;
    }
    // The group's repeat is the last one inside its first ending (a repeat
    // before it in that ending is one of its own).
    for (int i = 0; i < n; ++i)
        if (groupStart[i] == i)
            for (int k = i; k <= endingEnd[i]; ++k)
                if (marks[k].BackwardTimes)
                    groupRepeat[i] = k;
    // The first measure at or after the given one that carries the mark, or -1.
    auto find = [&](int from, bool TMarks::*flag) {
        for (int i = from; i < n; ++i)
            if (marks[i].*flag)
                return i;
        return -1;
    };
    // With a forward repeat at measure 1, a first ending with the repeat sign at 2 and a second
    // ending at 3, the result is 0 1 2 1 3: the sign at 2 sends the singer back to 1, then pass 2
    // skips measure 2 and takes 3.
    std::vector<int> order;
    // Counted per repeat sign, at the measure that carries it: the pass being sung now, beginning
    // with 1.
    std::vector<int> passes(n, 1);
    std::set<int> starts = {0}; // where a backward repeat may go: forward repeats, the ends of repeats taken
    bool jumped = false;
    bool jumpedBack = false;
    int i = 0;
    int steps = 0;
    while (i >= 0 && i < n) {
        // Counts steps as well as measures, because skipping an ending adds no measure and marks
        // that only lead around in a circle would never fill the list.
        if (++steps > static_cast<int>(MaxPlayedMeasures) * 2 || order.size() >= MaxPlayedMeasures)
            break;
        const TMarks& m = marks[i];
        // (A repeat that starts in an ending is sung again from there.)
        const bool back = jumpedBack;
        jumpedBack = false;
        if (!m.EndingStart.empty() && !back) {
            // Which ending is due depends on the pass of the group's own repeat. A group without a
            // repeat stays on pass 1 for good.
            const int repeat = groupRepeat[groupStart[i]];
            const int pass = repeat >= 0 ? passes[repeat] : 1;
            const bool play = jumped ? lastEnding[i]
                                     : std::find(m.EndingStart.begin(), m.EndingStart.end(), pass) != m.EndingStart.end();
            if (!play) {
                // Goes to the measure behind this ending, which may be the next ending and is then
                // tested the same way.
                i = endingEnd[i] + 1;
                continue;
            }
        }
        if (m.Forward)
            starts.insert(i);
        order.push_back(i);
        // Before the jump a fine is only passed by; the measure that carries it has been added and
        // so is still sung.
        if (jumped && m.Fine)
            break;
        if (jumped && m.ToCoda) {
            // Searched only after this measure, so the jump goes forward; if there is no coda, the
            // singer just goes on.
            const int coda = find(i + 1, &TMarks::Coda);
            if (coda >= 0) {
                i = coda;
                continue;
            }
        }
        if (m.BackwardTimes && !jumped) {
            if (passes[i] < m.BackwardTimes) {
                ++passes[i];
                // Back to the latest start before it; from inside an ending,
                // to the latest before the endings.
                const bool endsGroup = groupStart[i] >= 0 && groupRepeat[groupStart[i]] == i;
                const int limit = endsGroup ? groupStart[i] - 1 : i;
                auto start = starts.upper_bound(limit);
                // Takes the latest start not beyond the limit. With a limit of -1, where the group
                // opens the song, there is none and the song's beginning is used.
                i = start == starts.begin() ? 0 : *std::prev(start);
                jumpedBack = true;
                continue;
            }
            // The repeat is done. Its count starts afresh for a larger repeat around it, and the
            // next measure becomes a start, so that a later repeat sign without a forward one
            // doesn't reach back over this section. Repeats within endings are settled below.
            if (groupStart[i] < 0) {
                passes[i] = 1;
                starts.insert(i + 1);
            }
        }
        // Leaving an ending group: its repeat starts afresh when sung again.
        if (groupStart[i] >= 0 && (i + 1 >= n || groupStart[i + 1] != groupStart[i])) {
            // Setting the pass back lets an enclosing repeat or a second visit begin with the
            // first ending again.
            if (const int repeat = groupRepeat[groupStart[i]]; repeat >= 0)
                passes[repeat] = 1;
            // unless a repeat starts in its last ending
            if (starts.upper_bound(groupStart[i]) == starts.upper_bound(i))
                starts.insert(i + 1);
        }
        // Da capo goes to the beginning, dal segno to the segno, or to the beginning if there is
        // none, as find's -1 is raised to 0. Setting jumped first keeps the same sign from sending
        // the singer back again, which would never end.
        if ((m.DaCapo || m.DalSegno) && !jumped) {
            jumped = true;
            i = m.DaCapo ? 0 : std::max(0, find(0, &TMarks::Segno));
            continue;
        }
        ++i;
    }
    return order;
}

// "1. ", "2.–4./5. ", "6., 7. " before the first syllable of a verse.
std::string WithoutStanzaNumber(const std::string& text)
{
    // Wants a point or bracket after each number, so words such as "3 Kings" stay whole while "1.
    // Al" becomes "Al". It is static so that the pattern is compiled once; Unicode properties make
    // \s and \d cover more than ASCII.
    static const QRegularExpression stanza(
        QStringLiteral("^\\s*\\d+\\s*[.)](?:\\s*[-\u2013,/]?\\s*\\d+\\s*[.)])*\\s*"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QString syllable = QString::fromStdString(text);
    const QRegularExpressionMatch match = stanza.match(syllable);
    if (!match.hasMatch())
        return text;
    // May leave nothing when the number stood alone as a syllable; SingVerses drops such a
    // syllable and tries the next one.
    return syllable.mid(match.capturedLength()).toStdString();
}

// Turns quarters into milliseconds across tempo changes. Each point stores its place, the time
// passed up to it and the tempo from there on, so a lookup needs one point only.
class TTempoMap {
public:
    explicit TTempoMap(std::vector<TTempoMark> marks) // absolute quarters
    {
        // Stable, so marks at the same place keep their order; the last of them is the one that Ms
        // uses.
        std::stable_sort(marks.begin(), marks.end(),
                         [](const TTempoMark& a, const TTempoMark& b) { return a.OffsetQ < b.OffsetQ; });
        double q = 0;
        double ms = 0;
        // A song whose first mark comes later starts at the default tempo. The extra point at 0
        // makes sure that there is something to look up even without any mark.
        double qpm = marks.empty() || marks.front().OffsetQ > Epsilon ? MusicXmlDefaultQpm : marks.front().Qpm;
        points_.push_back({0, 0, std::clamp(qpm, 10.0, 400.0)});
        for (const TTempoMark& mark : marks) {
            // With 120 up to quarter 8 and 60 from there, the second point lies at 8 * 60000 / 120
            // = 4000 ms, and quarter 10 then falls on 4000 + 2 * 1000 = 6000 ms.
            ms += (mark.OffsetQ - q) * 60000 / points_.back().Qpm;
            q = mark.OffsetQ;
            // The limits also keep the tempo away from 0, by which Ms would divide.
            points_.push_back({q, ms, std::clamp(mark.Qpm, 10.0, 400.0)});
        }
    }
    double Ms(double q) const
    {
        // Finds the first point after q; the one before it is in force. This needs q >= 0, for
        // which the point at 0 always lies before.
        auto it = std::upper_bound(points_.begin(), points_.end(), q,
                                   [](double value, const TPoint& p) { return value < p.Q; });
        const TPoint& p = *std::prev(it);
        return p.Ms + (q - p.Q) * 60000 / p.Qpm;
    }
    // The first point may be the extra one that the constructor adds; a mark right at the
    // beginning is the second point and is preferred.
    double FirstQpm() const { return points_.size() > 1 && points_[1].Q < Epsilon ? points_[1].Qpm : points_[0].Qpm; }

private:
    struct TPoint {
        double Q;
        double Ms;
        double Qpm;
    };
    std::vector<TPoint> points_;
};

// Compares as numbers so that "10" follows "2", which a comparison of the strings would turn
// round.
bool NumericOrder(const std::string& a, const std::string& b)
{
    return std::atoi(a.c_str()) < std::atoi(b.c_str());
}

// Makes one result from one parsed score: call either Build or Notation, and only once, since
// counters, lists and the melody choice pile up in the fields. It keeps a reference to the parser
// and changes its parts and marks, so the parser must outlive it.
class TSongBuilder {
public:
    TSongBuilder(TScoreParser& score, std::string_view fileName, const TMusicXmlOptions& options)
        : score_(score), fileName_(fileName), options_(options)
    {
    }

    TSongScore Build()
    {
        // The order of these steps matters: Align gives all parts equal measure counts before
        // anything indexes them, ChooseMelody must know the voice before Lay marks the sung notes,
        // AssignChannels needs to hear from Lay whether other voices sound, and tempos and
        // syllables need the list of plays that Lay fills.
        Align();
        played_ = Unfold(score_.Marks);
        if (played_.empty())
            Refuse(fileName_, "es ist keine MusicXML-Datei mit Noten");
        ChooseMelody();
        Lay();
        AssignChannels();
        TTempoMap tempo(TemposPlayed());
        const std::vector<std::vector<TScoreSyllable>> verses = SingVerses(tempo);
        TSongScore song;
        song.Title = score_.Title;
        song.QuarterMs = 60000 / tempo.FirstQpm();
        song.MelodyChannel = melody_ >= 0 ? channels_[melody_] : -1;
        const double passMs = tempo.Ms(endQ_);
        for (std::size_t p = 0; p < parts_.size(); ++p) {
            // A program change at time 0 for each part that sounds; a silent part sends nothing.
            if (sounding_[p])
                song.Messages.push_back({0, static_cast<std::uint8_t>(0xC0 | channels_[p]),
                                         static_cast<std::uint8_t>(score_.Parts[p].Program), 0});
        }
        // The split-off voices belong to the same part and so play with the same instrument as the
        // melody.
        if (othersChannel_ >= 0)
            song.Messages.push_back({0, static_cast<std::uint8_t>(0xC0 | othersChannel_),
                                     static_cast<std::uint8_t>(score_.Parts[melody_].Program), 0});
        const std::vector<TAccompanimentNote> accompaniment = Accompaniment();
        if (!accompaniment.empty()) {
            song.Messages.push_back({0, static_cast<std::uint8_t>(0xC0 | chordChannel_), 24, 0}); // nylon guitar
            song.Messages.push_back({0, static_cast<std::uint8_t>(0xC0 | bassChannel_), 32, 0});  // acoustic bass
        }
        // Each verse is one pass through the music; passes follow each other
        // with room for the verse pause where the music leaves too little.
        double passStart = 0;
        double lastSyllable = -1;
        // A score without words still gets one pass, so that its music is laid out; ReadMusicXml
        // then refuses it for lack of syllables.
        const std::size_t passes = std::max<std::size_t>(1, verses.size());
        // Checked ahead of the loop, because each verse repeats all notes and the messages would
        // otherwise be built before the limit is noticed.
        if (passes * notes_ > MaxNotes)
            Refuse(fileName_, "das Lied hat zu viele Noten");
        for (std::size_t v = 0; v < passes; ++v) {
            if (v > 0) {
                const double firstSyllable = verses[v].empty() ? 0 : verses[v].front().TimeMs;
                // The time from the last syllable's start to the next verse's first one. With a
                // pass starting at 20000, a last syllable at 19500 and a first one 500 into the
                // verse, that is 1000 ms, so the pass moves back by 1100.
                const double room = (passStart - lastSyllable) + firstSyllable;
                passStart += std::max(0.0, InterludeMs - room);
            }
            if (passStart + passMs > MaxSongMs)
                Refuse(fileName_, "das Lied ist länger als 30 Minuten");
            Emit(song, tempo, passStart, accompaniment);
            if (v < verses.size()) {
                // Taken as copies, since the times within a verse count from the start of its pass
                // and are shifted here.
                for (TScoreSyllable syllable : verses[v]) {
                    syllable.TimeMs += passStart;
                    lastSyllable = syllable.TimeMs;
                    song.Syllables.push_back(std::move(syllable));
                }
            }
            passStart += passMs;
        }
        // The verse pause after the last verse needs music to run in.
        if (!song.Syllables.empty() && passStart < lastSyllable + InterludeMs && song.MelodyChannel >= 0)
            passStart = lastSyllable + InterludeMs;
        // Controller 123 is "all notes off". Placed at the very end, it also keeps a message there
        // when the song runs on for the last pause.
        if (song.MelodyChannel >= 0)
            song.Messages.push_back({passStart, static_cast<std::uint8_t>(0xB0 | song.MelodyChannel), 123, 0});
        return song;
    }

    // The song as written: the sung voice of the part that carries the
    // words, measure by measure, with the chord symbols over it.
    TNotatedSong Notation()
    {
        // Works on the measures as written, so repeats are not unfolded and nothing is laid on a
        // time line.
        Align();
        ChooseMelody();
        TNotatedSong song;
        song.Title = score_.Title;
        song.Composer = score_.Composer;
        song.Lyricist = score_.Lyricist;
        if (melody_ < 0) {
            // no words: the part with the most notes is the tune
            std::size_t most = 0;
            for (std::size_t p = 0; p < score_.Parts.size(); ++p) {
                std::size_t count = 0;
                for (const TMeasure& measure : score_.Parts[p].Measures)
                    count += measure.Notes.size();
                if (count > most) {
                    most = count;
                    melody_ = static_cast<int>(p);
                }
            }
            if (melody_ < 0)
                return song;
            // Without words the voice with the most sounding notes carries the tune; adding the
            // comparison counts 1 for a pitch and 0 for a rest.
            std::map<std::string, int> perVoice;
            for (const TMeasure& measure : score_.Parts[melody_].Measures)
                for (const TNote& note : measure.Notes)
                    perVoice[note.Voice] += note.Pitch >= 0;
            if (!perVoice.empty())
                melodyVoice_ = std::max_element(perVoice.begin(), perVoice.end(), [](const auto& a, const auto& b) {
                                   return a.second < b.second;
                               })->first;
        }
        const TPart& part = score_.Parts[melody_];
        const int chromatic = part.Chromatic;
        // A transposing part's key sounds that many semitones away.
        auto sounding = [&](int fifths, bool minor) {
            // A semitone up is seven steps along the circle of fifths. For a part that sounds two
            // semitones lower, written G major gives 1 - 14 = -13, which becomes 11 and then -1: F
            // major.
            int f = fifths + 7 * chromatic;
            f = ((f % 12) + 12) % 12;
            if (f > 6)
                f -= 12;
            return TNotationKey{chromatic ? f : fifths, minor};
        };
        // Harmonies of the sung part, else of the first part that has any.
        int harmonyPart = melody_;
        auto hasHarmonies = [&](const TPart& p) {
            return std::any_of(p.Measures.begin(), p.Measures.end(),
                               [](const TMeasure& m) { return !m.Harmonies.empty(); });
        };
        if (!hasHarmonies(part))
            for (std::size_t p = 0; p < score_.Parts.size(); ++p)
                if (hasHarmonies(score_.Parts[p])) {
                    harmonyPart = static_cast<int>(p);
                    break;
                }
        // Empty until the first measure, which sets the song's key; from then on only a difference
        // is noted as a change.
        std::optional<TNotationKey> key;
        for (std::size_t i = 0; i < part.Measures.size(); ++i) {
            const TMeasure& measure = part.Measures[i];
            const TMarks& marks = score_.Marks[i];
            TNotationMeasure out;
            out.Metre = {measure.Beats, measure.BeatType};
            out.LengthQ = lengths_[i];
            const TNotationKey here = sounding(measure.Fifths, measure.Minor);
            if (!key) {
                song.Key = here;
                song.Metre = out.Metre;
            } else if (key->Fifths != here.Fifths || key->Minor != here.Minor) {
                out.KeyChange = here;
            }
            key = here;
            out.RepeatStart = marks.Forward;
            out.RepeatEndTimes = marks.BackwardTimes;
            // Unfold hasn't run on these marks, so an ending without a number still holds 0 here.
            // It is left out, and the line below gives such an ending the number 1.
            for (int n : marks.EndingStart)
                if (n > 0)
                    out.Ending.push_back(n);
            if (!marks.EndingStart.empty() && out.Ending.empty())
                out.Ending.push_back(1);
            out.EndingStop = marks.EndingStop;
            out.Jumps = {marks.Segno, marks.Coda, marks.ToCoda, marks.DaCapo, marks.DalSegno, marks.Fine};
            std::vector<const TNote*> notes;
            // Of a chord only the first note is kept, as the sheet shows a single melody line.
            for (const TNote& note : measure.Notes)
                if (note.Voice == melodyVoice_ && !note.ChordMember)
                    notes.push_back(&note);
            // Files may write a measure's notes out of order after a backup. Notes less than
            // Epsilon apart count as simultaneous and keep the file's order, so grace notes stay
            // before their main note.
            std::stable_sort(notes.begin(), notes.end(),
                             [](const TNote* a, const TNote* b) { return a->OffsetQ < b->OffsetQ - Epsilon; });
            for (const TNote* note : notes) {
                TNotationNote written;
                written.OffsetQ = note->OffsetQ;
                written.Key = note->Pitch;
                written.Spelling = {note->Step, note->Alter};
                written.Grace = note->Grace;
                written.MeasureRest = note->MeasureRest && note->Pitch < 0;
                // A whole-measure rest gets the aligned length of the measure, which may differ
                // from what the file gave for the rest itself.
                written.LengthQ = written.MeasureRest ? lengths_[i] : note->LengthQ;
                written.TieStart = note->TieStart && note->Pitch >= 0;
                written.TupletActual = note->TupletActual;
                written.TupletNormal = note->TupletNormal;
                written.TupletStart = note->TupletStart;
                written.TupletStop = note->TupletStop;
                written.Dots = note->Dots;
                // Has to come after length, tuplet and dots are set: WrittenValue works from them
                // and may replace the dots.
                written.Value = note->Value >= 0 ? note->Value : WrittenValue(written);
                for (const TLyric& lyric : note->Lyrics) {
                    const auto verse = std::find(verseNumbers_.begin(), verseNumbers_.end(), lyric.Number);
                    if (lyric.Text.empty() || verse == verseNumbers_.end() || note->Pitch < 0)
                        continue;
                    // The position in verseNumbers_ is the verse's index in the sheet. A note sung
                    // only in verse 3 gets three places, the first two empty.
                    const std::size_t v = static_cast<std::size_t>(verse - verseNumbers_.begin());
                    if (written.Syllables.size() <= v)
                        written.Syllables.resize(v + 1);
                    // If a note carries two lyrics of the same number, the first one stays.
                    if (written.Syllables[v])
                        continue;
                    TNotationSyllable syllable;
                    syllable.Text = lyric.Text;
                    syllable.WordEnd = lyric.WordEnd;
                    syllable.Extend = lyric.Extend;
                    syllable.Elision = lyric.Elision;
                    written.Syllables[v] = std::move(syllable);
                }
                out.Notes.push_back(std::move(written));
            }
            if (harmonyPart >= 0) {
                // Every part has a measure at this index, since Align has filled up the shorter
                // ones.
                for (const THarmonyMark& mark : score_.Parts[harmonyPart].Measures[i].Harmonies) {
                    if (mark.RootStep < 0)
                        continue;
                    TNotationChord chord;
                    // An offset in the file may point beyond the barline; the chord is then held
                    // at the measure's end.
                    chord.OffsetQ = std::min(mark.OffsetQ, lengths_[i]);
                    chord.Root = {mark.RootStep, mark.RootAlter};
                    chord.Kind = mark.Kind;
                    if (mark.BassStep >= 0)
                        chord.Bass = TNotationSpelling{mark.BassStep, mark.BassAlter};
                    chord.Text = mark.Text;
                    out.Chords.push_back(std::move(chord));
                }
                std::stable_sort(out.Chords.begin(), out.Chords.end(),
                                 [](const TNotationChord& a, const TNotationChord& b) { return a.OffsetQ < b.OffsetQ; });
            }
            song.Measures.push_back(std::move(out));
        }
        // The stanza number before each verse's first syllable.
        song.Verses = static_cast<int>(verseNumbers_.size());
        // Takes the number only from the first syllable of each verse, so a later one that happens
        // to look like a number stays as it is.
        for (int v = 0; v < song.Verses; ++v) {
            bool first = true;
            for (TNotationMeasure& measure : song.Measures) {
                for (TNotationNote& note : measure.Notes) {
                    if (!first || note.Syllables.size() <= static_cast<std::size_t>(v) || !note.Syllables[v])
                        continue;
                    note.Syllables[v]->Text = WithoutStanzaNumber(note.Syllables[v]->Text);
                    first = false;
                }
            }
        }
        // A first measure shorter than its metre is a pickup: one quarter in 4/4 sets PickupQ to
        // 1.
        if (!song.Measures.empty()) {
            const double metreQ = song.Metre.Beats * 4.0 / song.Metre.BeatType;
            if (song.Measures.front().LengthQ < metreQ - Epsilon)
                song.PickupQ = song.Measures.front().LengthQ;
        }
        // Only the opening measure counts, as the sheet shows one tempo. Any part may carry the
        // mark, and the earliest one wins.
        std::vector<TTempoMark> tempos;
        for (const TPart& p : score_.Parts)
            if (!p.Measures.empty())
                tempos.insert(tempos.end(), p.Measures.front().Tempos.begin(), p.Measures.front().Tempos.end());
        if (!tempos.empty())
            song.TempoQpm = std::clamp(std::min_element(tempos.begin(), tempos.end(),
                                                        [](const TTempoMark& a, const TTempoMark& b) {
                                                            return a.OffsetQ < b.OffsetQ;
                                                        })->Qpm,
                                       10.0, 400.0);
        return song;
    }

private:
    // A value for a note that names none, from its length.
    static int WrittenValue(TNotationNote& note)
    {
        // A whole-measure rest is written as a whole rest, whatever the metre. Of the other notes,
        // those without a length, mostly grace notes, are written as eighths.
        if (note.MeasureRest || note.LengthQ <= Epsilon)
            return note.MeasureRest ? 1 : 8;
        // Takes the tuplet out of the length again: a triplet eighth of 1/3 gives 1/3 * 3 / 2 =
        // 0.5 and so matches a plain eighth.
        const double plain = note.LengthQ * note.TupletActual / note.TupletNormal;
        for (int value = 1; value <= 64; value *= 2) {
            for (int dots = 0; dots <= 2; ++dots) {
                // A length of 3 quarters fits value 2 with one dot, 4 / 2 * 1.5. The tolerance is
                // wide enough for durations that a file has rounded.
                if (std::abs(4.0 / value * (2 - std::pow(0.5, dots)) - plain) < 1e-3) {
                    note.Dots = dots;
                    return value;
                }
            }
        }
        // No value with up to two dots fits, so a quarter stands in; LengthQ still holds the real
        // length.
        return 4;
    }

    // A sounding note on the unfolded time line, with StartQ counted from the start of the pass. A
    // measure sung twice puts its notes here twice.
    struct TLaid {
        double StartQ;
        double LengthQ;
        int Pitch;
        int Velocity;
        bool TieStart;
        bool TieStop;
        bool Grace;
        bool Sung; // of the voice that carries the words, in the melody's part
    };

    // Every part gets as many measures as the longest, and a measure lasts as
    // long as its longest part (or its metre, if no part has anything in it).
    void Align()
    {
        // The marks may reach further than any one part, so they take part in the count;
        // afterwards marks, lengths and each part's measures can be indexed alike.
        std::size_t count = score_.Marks.size();
        for (TPart& part : score_.Parts)
            count = std::max(count, part.Measures.size());
        score_.Marks.resize(count);
        lengths_.assign(count, 0);
        for (TPart& part : score_.Parts) {
            part.Measures.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                lengths_[i] = std::max(lengths_[i], part.Measures[i].LengthQ);
        }
        // Only measures where nothing takes time get here. They last as long as the first part's
        // metre, so that an empty bar still passes as silence.
        for (std::size_t i = 0; i < count; ++i) {
            if (lengths_[i] > Epsilon)
                continue;
            const TMeasure* any = score_.Parts.empty() ? nullptr : &score_.Parts.front().Measures[i];
            lengths_[i] = any ? any->Beats * 4.0 / any->BeatType : 4;
        }
    }

    // The notes of every part on the unfolded time line, ties joined.
    void Lay()
    {
        parts_.resize(score_.Parts.size());
        sounding_.assign(score_.Parts.size(), false);
        visits_.assign(score_.Marks.size(), 0);
        double q = 0;
        for (int index : played_) {
            // The visit is counted up before it is stored, so it starts at 1. Once the loop is
            // done, visits_ holds how often each measure is sung in all, which VersesByRepeats
            // reads.
            plays_.push_back({index, ++visits_[index], q});
            q += lengths_[index];
        }
        endQ_ = q;
        for (std::size_t p = 0; p < score_.Parts.size(); ++p) {
            std::vector<TLaid>& laid = parts_[p];
            for (const TPlayed& play : plays_) {
                for (const TNote& note : score_.Parts[p].Measures[play.Measure].Notes) {
                    if (note.Pitch < 0)
                        continue;
                    const bool sung = static_cast<int>(p) == melody_ && note.Voice == melodyVoice_;
                    laid.push_back({play.StartQ + note.OffsetQ, note.LengthQ, note.Pitch, note.Velocity,
                                    note.TieStart, note.TieStop, note.Grace, sung});
                    // Remembers that the melody's part has notes besides the sung ones;
                    // AssignChannels then looks for a channel for them.
                    others_ = others_ || (static_cast<int>(p) == melody_ && !sung);
                }
            }
            // Voices are written one after the other within a measure, while ties can only be
            // followed in the order of time.
            std::stable_sort(laid.begin(), laid.end(),
                             [](const TLaid& a, const TLaid& b) { return a.StartQ < b.StartQ; });
            // A tied note lengthens the note it is tied from instead of sounding again.
            std::map<int, std::size_t> open;
            // Open ties are remembered as positions in this list, not as pointers, because the
            // list moves as it grows.
            std::vector<TLaid> joined;
            for (const TLaid& note : laid) {
                auto from = open.find(note.Pitch);
                // Joins only if the earlier note ends where this one begins. After a repeat or a
                // skipped ending the tied partner may be missing, and the note then sounds on its
                // own.
                if (note.TieStop && from != open.end() &&
                    std::abs(joined[from->second].StartQ + joined[from->second].LengthQ - note.StartQ) < 1e-3) {
                    // Measured from the first note's start: one at 2 with length 2, tied to a
                    // quarter at 4, becomes 4 + 1 - 2 = 3.
                    joined[from->second].LengthQ = note.StartQ + note.LengthQ - joined[from->second].StartQ;
                    // A note that ends one tie and starts another keeps the chain open, so that
                    // any number of notes become one.
                    if (!note.TieStart)
                        open.erase(from);
                    continue;
                }
                // The newest note of a pitch replaces or closes an open tie of the same pitch, so
                // an unfinished one can't catch a much later note.
                if (note.TieStart)
                    open[note.Pitch] = joined.size();
                else if (from != open.end())
                    open.erase(from);
                joined.push_back(note);
            }
            laid = std::move(joined);
            notes_ += laid.size();
            sounding_[p] = !laid.empty();
        }
        if (notes_ > MaxNotes)
            Refuse(fileName_, "das Lied hat zu viele Noten");
    }

    // Takes the tempo marks of all parts, once for each time their measure is sung. An offset
    // beyond the barline is held at the measure's end, so it can't slip into the next measure
    // played.
    std::vector<TTempoMark> TemposPlayed() const
    {
        std::vector<TTempoMark> marks;
        for (const TPlayed& play : plays_) {
            for (const TPart& part : score_.Parts) {
                for (const TTempoMark& mark : part.Measures[play.Measure].Tempos) {
                    if (marks.size() < 100000)
                        marks.push_back({play.StartQ + std::min(mark.OffsetQ, lengths_[play.Measure]), mark.Qpm});
                }
            }
        }
        return marks;
    }

    void ChooseMelody()
    {
        // Counts notes that carry words, not syllables, so several verses under a note don't weigh
        // more. On a tie the part that comes first wins.
        std::size_t best = 0;
        for (std::size_t p = 0; p < score_.Parts.size(); ++p) {
            std::size_t count = 0;
            for (const TMeasure& measure : score_.Parts[p].Measures)
                for (const TNote& note : measure.Notes)
                    count += std::any_of(note.Lyrics.begin(), note.Lyrics.end(),
                                         [](const TLyric& l) { return !l.Text.empty(); });
            if (count > best) {
                best = count;
                melody_ = static_cast<int>(p);
            }
        }
        // No part has words: melody_ stays -1 and the list of verses empty, which the callers
        // check for.
        if (melody_ < 0)
            return;
        std::map<std::string, int> perVoice;
        for (const TMeasure& measure : score_.Parts[melody_].Measures)
            for (const TNote& note : measure.Notes)
                perVoice[note.Voice] += std::any_of(note.Lyrics.begin(), note.Lyrics.end(),
                                                    [](const TLyric& l) { return !l.Text.empty(); });
        // There is at least one voice here, since the chosen part has a note with words.
        melodyVoice_ = std::max_element(perVoice.begin(), perVoice.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
        // Verses are gathered from all voices of the part, as a second voice may carry a verse
        // that the main one lacks.
        for (const TMeasure& measure : score_.Parts[melody_].Measures)
            for (const TNote& note : measure.Notes)
                for (const TLyric& lyric : note.Lyrics)
                    if (!lyric.Text.empty() &&
                        std::find(verseNumbers_.begin(), verseNumbers_.end(), lyric.Number) == verseNumbers_.end())
                        verseNumbers_.push_back(lyric.Number);
        // "1", "2", ... in their order; numbers of other kinds after them as they come.
        std::stable_partition(verseNumbers_.begin(), verseNumbers_.end(),
                              [](const std::string& n) { return std::atoi(n.c_str()) > 0; });
        // The border between numbers and names after the partition. "chorus", "2", "1" has become
        // "2", "1", "chorus", and sorting up to the border gives "1", "2", "chorus".
        const auto numeric = std::find_if(verseNumbers_.begin(), verseNumbers_.end(),
                                          [](const std::string& n) { return std::atoi(n.c_str()) <= 0; });
        std::stable_sort(verseNumbers_.begin(), numeric, NumericOrder);
    }

    // Channels as the file asks where they are free; the melody never shares one.
    void AssignChannels()
    {
        channels_.assign(score_.Parts.size(), 0);
        std::vector<int> owner(16, -1); // program on the channel; -1 free
        std::vector<bool> taken(16, false);
        // Reserved from the start, so that no pitched part is given the drum channel.
        taken[DrumChannel] = true;
        auto order = std::vector<std::size_t>();
        // The melody comes first, while the other channels are still free, and so gets the channel
        // its part asks for.
        if (melody_ >= 0)
            order.push_back(static_cast<std::size_t>(melody_));
        for (std::size_t p = 0; p < score_.Parts.size(); ++p)
            if (static_cast<int>(p) != melody_)
                order.push_back(p);
        std::size_t shared = 0;
        for (std::size_t p : order) {
            TPart& part = score_.Parts[p];
            if (part.Percussion || part.Channel == DrumChannel) {
                // Also set for parts that only asked for the drum channel, because the test for
                // split-off voices below reads it.
                part.Percussion = true;
                channels_[p] = DrumChannel;
                continue;
            }
            int channel = part.Channel;
            // Two parts may use one channel if both want the same program; with different programs
            // the later change would alter the sound of the earlier part.
            const bool mayShare = channel >= 0 && owner[channel] == part.Program && static_cast<int>(p) != melody_ &&
                                  (melody_ < 0 || channels_[melody_] != channel);
            if (channel < 0 || (taken[channel] && !mayShare)) {
                channel = -1;
                for (int c = 0; c < 16 && channel < 0; ++c)
                    if (!taken[c])
                        channel = c;
            }
            if (channel < 0) {
                // More parts than channels: the rest share those after the melody's.
                channel = 1 + static_cast<int>(shared++ % 14);
                if (channel >= DrumChannel)
                    ++channel;
            }
            taken[channel] = true;
            owner[channel] = part.Program;
            channels_[p] = channel;
        }
        // The other voices of the melody's part (a piano under the voice, a
        // second voice) sound on a channel of their own, so that "melody off"
        // leaves them playing.
        if (others_ && melody_ >= 0 && !score_.Parts[melody_].Percussion) {
            for (int c = 0; c < 16 && othersChannel_ < 0; ++c) {
                if (!taken[c]) {
                    othersChannel_ = c;
                    taken[c] = true;
                }
            }
            // With no channel free, the other voices stay on the melody's and are heard or
            // silenced together with it.
            if (othersChannel_ < 0)
                othersChannel_ = channels_[melody_];
        }
        int free = 0;
        for (int c = 0; c < 16; ++c) {
            // The first free channel takes the chords, the second the bass. With fewer than two
            // both stay at -1, and Accompaniment then plays nothing.
            if (!taken[c]) {
                (free == 0 ? chordChannel_ : bassChannel_) = c;
                if (++free == 2)
                    break;
            }
        }
        if (free < 2)
            chordChannel_ = bassChannel_ = -1;
    }

    // The lyric number sung on the `visit`-th time through a measure in pass
    // `verse`, or empty for none.
    std::string NumberFor(const TMeasure& measure, std::size_t verse, int visit, bool byRepeats) const
    {
        // The numbers with words under this measure, in the order of verseNumbers_ and not in that
        // of the notes.
        std::vector<std::string> present;
        for (const std::string& number : verseNumbers_)
            for (const TNote& note : measure.Notes)
                if (std::any_of(note.Lyrics.begin(), note.Lyrics.end(),
                                [&](const TLyric& l) { return l.Number == number && !l.Text.empty(); })) {
                    present.push_back(number);
                    break;
                }
        if (present.empty())
            return {};
        // The first visit sings the first verse under the measure, the second the next; a visit
        // beyond the last verse sings the last one again.
        if (byRepeats)
            return present[std::min<std::size_t>(visit, present.size()) - 1];
        const std::string& wanted = verseNumbers_[verse];
        if (std::find(present.begin(), present.end(), wanted) != present.end())
            return wanted;
        // A refrain written once, under the first verse only, is sung in every verse.
        return present.size() == 1 ? present.front() : std::string();
    }

    // Whether the repeats carry the verses: every measure with several verses
    // under it is sung at least as often as it has verses.
    bool VersesByRepeats() const
    {
        bool repeated = false;
        for (std::size_t i = 0; i < score_.Marks.size(); ++i) {
            std::set<std::string> numbers;
            for (const TNote& note : score_.Parts[melody_].Measures[i].Notes)
                for (const TLyric& lyric : note.Lyrics)
                    if (!lyric.Text.empty())
                        numbers.insert(lyric.Number);
            if (numbers.size() < 2)
                continue;
            // A measure with three verses sung only twice would lose one, so the verses then get a
            // pass each instead.
            if (visits_[i] < static_cast<int>(numbers.size()))
                return false;
            repeated = true;
        }
        // False as well when no measure has more than one verse, since the repeats then have
        // nothing to share out.
        return repeated;
    }

    std::vector<std::vector<TScoreSyllable>> SingVerses(const TTempoMap& tempo) const
    {
        // One list per pass through the music, with times counted from the start of that pass;
        // Build shifts them. A single list holds all verses when the repeats carry them.
        std::vector<std::vector<TScoreSyllable>> verses;
        if (melody_ < 0 || verseNumbers_.empty())
            return verses;
        const bool byRepeats = verseNumbers_.size() > 1 && VersesByRepeats();
        const std::size_t count = byRepeats ? 1 : verseNumbers_.size();
        const TPart& part = score_.Parts[melody_];
        for (std::size_t v = 0; v < count; ++v) {
            std::vector<TScoreSyllable> sung;
            for (const TPlayed& play : plays_) {
                const TMeasure& measure = part.Measures[play.Measure];
                const std::string number = NumberFor(measure, v, play.Visit, byRepeats);
                if (number.empty())
                    continue;
                // The voice that carries this verse's lyrics most in the measure.
                std::map<std::string, int> perVoice;
                for (const TNote& note : measure.Notes)
                    for (const TLyric& lyric : note.Lyrics)
                        if (lyric.Number == number && !lyric.Text.empty())
                            ++perVoice[note.Voice];
                // Not empty, because NumberFor only returns a number that has words in this
                // measure.
                const std::string voice =
                    std::max_element(perVoice.begin(), perVoice.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; })
                        ->first;
                std::vector<const TNote*> notes;
                for (const TNote& note : measure.Notes)
                    if (note.Voice == voice)
                        notes.push_back(&note);
                std::stable_sort(notes.begin(), notes.end(),
                                 [](const TNote* a, const TNote* b) { return a->OffsetQ < b->OffsetQ - Epsilon; });
                std::set<int> groups; // lyrics of a chord count once
                for (const TNote* note : notes) {
                    for (const TLyric& lyric : note->Lyrics) {
                        // The group is entered last in the condition, so only a matching lyric
                        // uses it up. A chord whose words hang on its second note is thus still
                        // sung, but no chord is sung twice.
                        if (lyric.Number != number || lyric.Text.empty() || !groups.insert(note->Group).second)
                            continue;
                        TScoreSyllable syllable;
                        syllable.TimeMs = tempo.Ms(play.StartQ + note->OffsetQ);
                        // As long as nothing is kept the syllable still counts as the verse's
                        // first, so a stanza number standing alone doesn't hide one that follows.
                        syllable.Text = sung.empty() ? WithoutStanzaNumber(lyric.Text) : lyric.Text;
                        syllable.WordEnd = lyric.WordEnd;
                        if (!syllable.Text.empty())
                            sung.push_back(std::move(syllable));
                    }
                }
            }
            // A verse with nothing left to sing gets no pass; the verses after it move up.
            if (sung.empty())
                continue;
            // The singing of a pass ends here, whatever the file says about the last syllable: a
            // word left open would run into the next verse.
            sung.back().WordEnd = true;
            sung.back().VerseEnd = true;
            verses.push_back(std::move(sung));
        }
        return verses;
    }

    // Bass and chords for a song of one voice with chord symbols.
    std::vector<TAccompanimentNote> Accompaniment() const
    {
        if (!options_.AccompanyChords || chordChannel_ < 0)
            return {};
        // Chord symbols are only played when the song is a bare tune: one sounding part with one
        // voice and no chords of its own. Anything fuller already brings its accompaniment.
        int parts = 0;
        std::set<std::string> voices;
        bool chords = false;
        for (std::size_t p = 0; p < score_.Parts.size(); ++p) {
            if (!sounding_[p])
                continue;
            ++parts;
            for (const TMeasure& measure : score_.Parts[p].Measures) {
                for (std::size_t i = 0; i < measure.Notes.size(); ++i) {
                    const TNote& note = measure.Notes[i];
                    if (note.Pitch < 0 || note.Grace)
                        continue;
                    voices.insert(note.Voice);
                    // The further notes of a chord directly follow the first in the list and share
                    // its group, so comparing with the note before is enough.
                    chords = chords || (i > 0 && measure.Notes[i - 1].Group == note.Group);
                }
            }
        }
        if (parts != 1 || voices.size() > 1 || chords)
            return {};
        std::vector<TAccompanimentBar> bars;
        std::vector<TChordSymbol> symbols;
        for (const TPlayed& play : plays_) {
            const TMeasure* first = nullptr;
            for (const TPart& part : score_.Parts) {
                const TMeasure& measure = part.Measures[play.Measure];
                // The first part's measure gives the metre for all, while chord symbols are taken
                // from every part, sounding or not.
                first = first ? first : &measure;
                for (const THarmonyMark& mark : measure.Harmonies) {
                    TChordSymbol symbol = mark.Chord;
                    symbol.StartQ = play.StartQ + std::min(mark.OffsetQ, lengths_[play.Measure]);
                    symbols.push_back(std::move(symbol));
                }
            }
            const double metreQ = first->Beats * 4.0 / first->BeatType;
            // The last value marks a pickup: the first written measure, if it is shorter than its
            // metre, each time it is played.
            bars.push_back({play.StartQ, lengths_[play.Measure], first->Beats, first->BeatType,
                            lengths_[play.Measure] < metreQ - Epsilon && play.Measure == 0});
        }
        std::stable_sort(symbols.begin(), symbols.end(),
                         [](const TChordSymbol& a, const TChordSymbol& b) { return a.StartQ < b.StartQ; });
        return AccompanyChords(bars, symbols, endQ_);
    }

    // Adds the notes of one pass, moved by offsetMs. They are appended part by part, not in order
    // of time, with each note-off directly after its note-on.
    void Emit(TSongScore& song, const TTempoMap& tempo, double offsetMs,
              const std::vector<TAccompanimentNote>& accompaniment) const
    {
        auto note = [&](double startQ, double lengthQ, int channel, int key, int velocity) {
            // Start and end are converted separately, so a note held across a tempo change gets
            // its right length.
            const double on = offsetMs + tempo.Ms(startQ);
            const double off = offsetMs + tempo.Ms(startQ + lengthQ);
            // Drops notes that would end as they begin, such as those without a length.
            if (off - on < 1)
                return;
            song.Messages.push_back({on, static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                                     static_cast<std::uint8_t>(std::clamp(velocity, 1, 127))});
            song.Messages.push_back({off, static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
        };
        for (std::size_t p = 0; p < parts_.size(); ++p) {
            for (const TLaid& laid : parts_[p]) {
                // A grace note sounds briefly and takes no time from its main note.
                const double lengthQ = laid.Grace ? 0.125 : laid.LengthQ;
                // Sends the unsung notes of the melody's part to the channel set aside for them;
                // when there is none, all notes of the part stay together.
                const bool apart = static_cast<int>(p) == melody_ && !laid.Sung && othersChannel_ >= 0;
                note(laid.StartQ, lengthQ, apart ? othersChannel_ : channels_[p], laid.Pitch, laid.Velocity);
            }
        }
        for (const TAccompanimentNote& a : accompaniment)
            note(a.StartQ, a.LengthQ, a.Bass ? bassChannel_ : chordChannel_, a.Key, a.Velocity);
    }

    TScoreParser& score_;
    std::string_view fileName_;
    TMusicXmlOptions options_;
    // Length in quarters of each written measure, common to all parts.
    std::vector<double> lengths_;
    std::vector<int> played_;
    std::vector<int> visits_;
    std::vector<TPlayed> plays_;
    double endQ_ = 0;
    std::vector<std::vector<TLaid>> parts_;
    std::vector<bool> sounding_;
    // Notes of a single pass, after ties are joined; Build multiplies this by the number of
    // passes.
    std::size_t notes_ = 0;
    // An index into the parser's parts; -1 means that no part has words. Notation may set it for a
    // wordless tune.
    int melody_ = -1;
    // Position here is the verse's index, for the passes of the song as well as the syllables of
    // the sheet.
    std::vector<std::string> verseNumbers_;
    std::vector<int> channels_;
    std::string melodyVoice_;
    bool others_ = false;
    int othersChannel_ = -1;
    int chordChannel_ = -1;
    int bassChannel_ = -1;
};

} // namespace

TNotatedSong ReadMusicXmlNotation(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    // Declared outside the branch because bytes may point into it until the end, and the parser
    // doesn't copy them.
    std::string unpacked;
    // Looks at no more than the first four bytes, and at fewer if the input is shorter.
    if (IsZip(bytes.first(std::min<std::size_t>(bytes.size(), 4)))) {
        unpacked = UnpackMxl(bytes, fileName);
        bytes = {reinterpret_cast<const std::uint8_t*>(unpacked.data()), unpacked.size()};
    }
    // Comes after unpacking, so that it measures the XML itself and not the smaller archive.
    if (bytes.size() > MaxScoreBytes)
        Refuse(fileName, "die Datei ist größer als 32 MB");
    TScoreParser parser(bytes, fileName);
    parser.Parse();
    // The options only steer the accompaniment, which the sheet doesn't have, so the defaults will
    // do.
    TNotatedSong song = TSongBuilder(parser, fileName, {}).Notation();
    if (song.Measures.empty())
        Refuse(fileName, "es ist keine MusicXML-Datei mit Noten");
    return song;
}

// Expects plain XML: unlike ReadMusicXmlNotation it doesn't unpack an archive, so the caller has
// to do that first.
TSongScore ReadMusicXml(std::span<const std::uint8_t> bytes, std::string_view fileName,
                        const TMusicXmlOptions& options)
{
    if (bytes.size() > MaxScoreBytes)
        Refuse(fileName, "die Datei ist größer als 32 MB");
    TScoreParser parser(bytes, fileName);
    parser.Parse();
    TSongScore song = TSongBuilder(parser, fileName, options).Build();
    // A song without words can't be sung along to and is refused here, while the sheet accepts a
    // wordless tune.
    if (song.Syllables.empty())
        Refuse(fileName, "die Datei enthält keinen Liedtext zum Mitsingen");
    return song;
}

} // namespace tirilo
