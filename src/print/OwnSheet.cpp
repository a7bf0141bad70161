#include "OwnSheet.h"

#include "import/SmfReader.h"
#include "import/TextCoding.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <span>

namespace tirilo {

namespace {

constexpr double Epsilon = 1e-6;
constexpr std::array<int, 7> Natural = {0, 2, 4, 5, 7, 9, 11}; // C D E F G A B
constexpr std::array<int, 7> LetterFifths = {0, 2, 4, -1, 1, 3, 5};
// The tonic spelt per pitch class: the fewer accidentals, F sharp over G flat.
constexpr std::array<TNotationSpelling, 12> MajorTonic = {{
    {0, 0}, {1, -1}, {1, 0}, {2, -1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, -1}, {5, 0}, {6, -1}, {6, 0},
}};
constexpr std::array<TNotationSpelling, 12> MinorTonic = {{
    {0, 0}, {0, 1}, {1, 0}, {2, -1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {6, -1}, {6, 0},
}};
// Quarters are written as whole-note fractions over this many parts of a quarter.
constexpr long long PartsPerQuarter = 1920;

int Mod(int value, int by)
{
    return ((value % by) + by) % by;
}

// -6..5: an alteration from a pitch-class difference.
int Signed(int semitones)
{
    return Mod(semitones + 6, 12) - 6;
}

int PitchClass(const TNotationSpelling& s)
{
    return Mod(Natural[s.Step] + s.Alter, 12);
}

TNotationSpelling Tonic(const TNotationKey& key)
{
    const int fifths = std::clamp(key.Fifths, -7, 7);
    TNotationSpelling tonic;
    tonic.Step = Mod(4 * fifths + (key.Minor ? 5 : 0), 7);
    const int pc = Mod(7 * fifths + (key.Minor ? 9 : 0), 12);
    tonic.Alter = Signed(pc - Natural[tonic.Step]);
    return tonic;
}

// The alteration each step carries in the key signature.
std::array<int, 7> SignatureAlters(int fifths)
{
    std::array<int, 7> alters{};
    static constexpr int sharps[] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    for (int i = 0; i < std::min(std::abs(fifths), 7); ++i)
        alters[fifths > 0 ? sharps[i] : sharps[6 - i]] = fifths > 0 ? 1 : -1;
    return alters;
}

// A MIDI key spelt as the key spells it: its own note where the scale has
// it, else raised in a sharp key and lowered in a flat one.
TNotationSpelling SpellInKey(int key, const TNotationKey& inKey)
{
    const int pc = Mod(key, 12);
    const std::array<int, 7> alters = SignatureAlters(inKey.Fifths);
    for (int step = 0; step < 7; ++step)
        if (Mod(Natural[step] + alters[step], 12) == pc)
            return {step, alters[step]};
    for (int change : inKey.Fifths >= 0 ? std::array<int, 2>{1, -1} : std::array<int, 2>{-1, 1})
        for (int step = 0; step < 7; ++step)
            if (Mod(Natural[step] + alters[step] + change, 12) == pc && std::abs(alters[step] + change) <= 2)
                return {step, alters[step] + change};
    return {0, Signed(pc)};
}

int FifthsOf(const TNotationSpelling& tonic, bool minor)
{
    return LetterFifths[tonic.Step] + 7 * tonic.Alter - (minor ? 3 : 0);
}

class TInterval {
public:
    TInterval(const TNotationKey& key, int shift) : shift_(shift)
    {
        const TNotationSpelling from = Tonic(key);
        const TNotationSpelling to = (key.Minor ? MinorTonic : MajorTonic)[Mod(PitchClass(from) + shift, 12)];
        // the diatonic steps nearest to the semitones
        const int d = to.Step - from.Step;
        steps_ = d;
        for (int k = -4; k <= 4; ++k)
            if (std::abs((d + 7 * k) * 12.0 / 7 - shift) < std::abs(steps_ * 12.0 / 7 - shift))
                steps_ = d + 7 * k;
        key_ = {FifthsOf(to, key.Minor), key.Minor};
        if (key_.Fifths > 7 || key_.Fifths < -7) // no such signature: the other spelling
            key_.Fifths += key_.Fifths > 0 ? -12 : 12;
    }

    const TNotationKey& Key() const { return key_; }

    TNotationKey MoveKey(const TNotationKey& key) const
    {
        return TInterval(key, shift_).Key();
    }

    // A spelt pitch class (chord root or bass); -1 step where it cannot be spelt.
    TNotationSpelling MoveClass(const TNotationSpelling& s) const
    {
        TNotationSpelling moved;
        moved.Step = Mod(s.Step + steps_, 7);
        moved.Alter = Signed(PitchClass(s) + shift_ - Natural[moved.Step]);
        if (std::abs(moved.Alter) > 2)
            return SpellInKey(PitchClass(s) + shift_, key_);
        return moved;
    }

    // A note: its key and its spelling.
    void MoveNote(TNotationNote& note) const
    {
        if (note.Key < 0)
            return;
        const int key = note.Key + shift_;
        if (note.Spelling.Step >= 0) {
            const int octave = (note.Key - Natural[note.Spelling.Step] - note.Spelling.Alter) / 12 - 1;
            const int diatonic = octave * 7 + note.Spelling.Step + steps_;
            const int newOctave = diatonic >= 0 ? diatonic / 7 : -((-diatonic + 6) / 7);
            const int step = Mod(diatonic, 7);
            const int alter = key - (12 * (newOctave + 1) + Natural[step]);
            note.Spelling = std::abs(alter) <= 2 ? TNotationSpelling{step, alter} : TNotationSpelling{};
        }
        note.Key = key;
        // out of the keyboard: an octave back
        while (note.Key > 127)
            note.Key -= 12;
        while (note.Key < 0)
            note.Key += 12;
        if (note.Key != key)
            note.Spelling = {};
    }

private:
    int shift_;
    int steps_ = 0;
    TNotationKey key_;
};

std::string NoteName(const TNotationSpelling& s)
{
    std::string name(1, "cdefgab"[s.Step]);
    for (int i = 0; i < s.Alter; ++i)
        name += "is";
    for (int i = 0; i < -s.Alter; ++i)
        name += "es";
    return name;
}

std::string LilyPitch(int key, TNotationSpelling s, const TNotationKey& inKey)
{
    if (s.Step < 0)
        s = SpellInKey(key, inKey);
    const int octave = (key - Natural[s.Step] - s.Alter) / 12 - 1;
    std::string text = NoteName(s);
    text += octave >= 3 ? std::string(static_cast<std::size_t>(octave - 3), '\'')
                        : std::string(static_cast<std::size_t>(3 - octave), ',');
    return text;
}

// "1*3/8": a length in quarters as a whole note's fraction.
std::string Fraction(double quarters)
{
    long long n = std::llround(std::max(0.0, quarters) * PartsPerQuarter);
    long long d = 4 * PartsPerQuarter;
    const long long g = std::gcd(n, d);
    if (g > 0) {
        n /= g;
        d /= g;
    }
    return "1*" + std::to_string(n) + "/" + std::to_string(d);
}

std::string Moment(double quarters)
{
    std::string fraction = Fraction(quarters).substr(2);
    return "#(ly:make-moment " + fraction + ")";
}

std::string Duration(const TNotationNote& note)
{
    std::string text = note.Value <= 0 ? "\\breve" : std::to_string(note.Value);
    text += std::string(static_cast<std::size_t>(std::clamp(note.Dots, 0, 3)), '.');
    // where the length the file gives is not what the value says, the
    // value is scaled, so the bar lines stand where the file has them
    const double plain = (note.Value <= 0 ? 8.0 : 4.0 / note.Value) * (2 - std::pow(0.5, note.Dots));
    const double written = plain * note.TupletNormal / note.TupletActual;
    if (!note.Grace && note.LengthQ > Epsilon && std::abs(written - note.LengthQ) > 1e-4) {
        const std::string scale = Fraction(note.LengthQ / written * 4).substr(2); // "n/d"
        text += "*" + scale;
    }
    return text;
}

QString RootName(const TNotationSpelling& s)
{
    static const char* const letters[] = {"C", "D", "E", "F", "G", "A", "H"};
    QString name = QString::fromLatin1(letters[s.Step]);
    if (s.Alter < 0) {
        name = s.Step == 6 ? QStringLiteral("B") : (s.Step == 2 || s.Step == 5) ? name + "s" : name + "es";
        for (int i = 1; i < -s.Alter; ++i)
            name += "es";
    }
    for (int i = 0; i < s.Alter; ++i)
        name += "is";
    return name;
}

std::string ChordModifier(const std::string& kind)
{
    static const std::map<std::string, std::string, std::less<>> modifiers = {
        {"major", ""},
        {"minor", ":m"},
        {"augmented", ":aug"},
        {"diminished", ":dim"},
        {"dominant", ":7"},
        {"major-seventh", ":maj7"},
        {"minor-seventh", ":m7"},
        {"diminished-seventh", ":dim7"},
        {"augmented-seventh", ":aug7"},
        {"half-diminished", ":m7.5-"},
        {"major-minor", ":m7+"},
        {"major-sixth", ":6"},
        {"minor-sixth", ":m6"},
        {"dominant-ninth", ":9"},
        {"major-ninth", ":maj9"},
        {"minor-ninth", ":m9"},
        {"dominant-11th", ":11"},
        {"major-11th", ":maj11"},
        {"minor-11th", ":m11"},
        {"major-13th", ":maj13"},
        {"minor-13th", ":m13"},
        {"dominant-13th", ":13"},
        {"suspended-second", ":sus2"},
        {"suspended-fourth", ":sus4"},
        {"power", ":1.5"},
    };
    auto found = modifiers.find(kind);
    return found == modifiers.end() ? "" : found->second;
}

QString ChordSuffix(const std::string& kind)
{
    static const std::map<std::string, const char*, std::less<>> suffixes = {
        {"minor", "m"},          {"augmented", "+"},         {"diminished", "dim"},
        {"dominant", "7"},       {"major-seventh", "maj7"},  {"minor-seventh", "m7"},
        {"diminished-seventh", "dim7"}, {"augmented-seventh", "+7"}, {"half-diminished", "m7b5"},
        {"major-minor", "m(maj7)"}, {"major-sixth", "6"},    {"minor-sixth", "m6"},
        {"dominant-ninth", "9"}, {"major-ninth", "maj9"},    {"minor-ninth", "m9"},
        {"dominant-11th", "11"}, {"dominant-13th", "13"},    {"suspended-second", "sus2"},
        {"major-11th", "maj11"}, {"minor-11th", "m11"},      {"major-13th", "maj13"}, {"minor-13th", "m13"},
        {"suspended-fourth", "sus4"}, {"power", "5"},
    };
    auto found = suffixes.find(kind);
    return found == suffixes.end() ? QString() : QString::fromLatin1(found->second);
}

// A note that takes a syllable when LilyPond sets the words to the notes:
// sounding, not a grace note, not the continuation of a tie.
bool TakesSyllable(const TNotationNote& note, const TNotationNote* tiedFrom)
{
    return note.Key >= 0 && !note.Grace && !(tiedFrom && tiedFrom->Key == note.Key);
}

std::string VoltaText(const std::vector<int>& numbers)
{
    std::string text;
    for (int n : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(n) + ".";
    return text;
}

} // namespace

std::string LilyString(std::string_view text)
{
    const QString valid = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string out = "\"";
    for (char c : valid.toStdString()) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            out += ' ';
        else if (c == '\\' || c == '"')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

TNotatedSong Transposed(const TNotatedSong& song, int shift)
{
    TNotatedSong moved = song;
    if (shift == 0)
        return moved;
    const TInterval interval(song.Key, shift);
    moved.Key = interval.Key();
    for (TNotationMeasure& measure : moved.Measures) {
        if (measure.KeyChange)
            measure.KeyChange = interval.MoveKey(*measure.KeyChange);
        for (TNotationNote& note : measure.Notes)
            interval.MoveNote(note);
        for (TNotationChord& chord : measure.Chords) {
            chord.Root = interval.MoveClass(chord.Root);
            if (chord.Bass)
                chord.Bass = interval.MoveClass(*chord.Bass);
        }
    }
    return moved;
}

QString GermanKeyName(const TNotationKey& key)
{
    const QString root = RootName(Tonic(key));
    return key.Minor ? root.toLower() + "-Moll" : root + "-Dur";
}

QString GermanChordName(const TNotationChord& chord)
{
    QString name = RootName(chord.Root) + ChordSuffix(chord.Kind);
    if (chord.Bass)
        name += "/" + RootName(*chord.Bass);
    return name;
}

std::string LilyPondInput(const TNotatedSong& song)
{
    // the melody, measure by measure
    std::string melody;
    std::vector<std::pair<double, const TNotationChord*>> chords; // from the start, in quarters
    std::string words;
    const bool stanza = song.Verses > 1;
    TNotationKey key = song.Key;
    int keyCount = 0;
    long long keySum = 0;
    for (const TNotationMeasure& measure : song.Measures)
        for (const TNotationNote& note : measure.Notes)
            if (note.Key >= 0) {
                ++keyCount;
                keySum += note.Key;
            }
    const bool low = keyCount > 0 && keySum / keyCount < 53;
    melody += low ? "  \\clef bass" : "  \\clef treble";
    melody += " \\key " + NoteName(Tonic(key)) + (key.Minor ? " \\minor" : " \\major");
    melody += " \\time " + std::to_string(song.Metre.Beats) + "/" + std::to_string(song.Metre.BeatType) + "\n";
    if (song.PickupQ > Epsilon)
        melody += "  \\partial " + Fraction(song.PickupQ) + "\n";
    TNotationMetre metre = song.Metre;
    bool voltaOpen = false;
    bool irregular = false;
    bool endRepeatLast = false;
    double startQ = 0;
    const TNotationNote* previous = nullptr;
    std::vector<std::string> syllables;
    bool anySyllable = false;
    const bool hasJumpsFine = std::any_of(song.Measures.begin(), song.Measures.end(),
                                          [](const TNotationMeasure& m) { return m.Jumps.Fine; });
    for (std::size_t i = 0; i < song.Measures.size(); ++i) {
        const TNotationMeasure& measure = song.Measures[i];
        std::string line = "  ";
        // the bar line before it: repeats and voltas
        std::vector<std::string> commands;
        if (i > 0) {
            const TNotationMeasure& before = song.Measures[i - 1];
            if (voltaOpen && (before.EndingStop || !measure.Ending.empty())) {
                commands.push_back("(volta #f)");
                voltaOpen = false;
            }
            if (before.RepeatEndTimes > 0)
                commands.push_back("end-repeat");
        }
        if (measure.RepeatStart)
            commands.push_back("start-repeat");
        if (!measure.Ending.empty()) {
            commands.push_back("(volta \"" + VoltaText(measure.Ending) + "\")");
            voltaOpen = true;
        }
        if (!commands.empty()) {
            line += "\\set Score.repeatCommands = #'(";
            for (std::size_t c = 0; c < commands.size(); ++c)
                line += (c ? " " : "") + commands[c];
            line += ") ";
        }
        if (i > 0 && (measure.Metre.Beats != metre.Beats || measure.Metre.BeatType != metre.BeatType))
            line += "\\time " + std::to_string(measure.Metre.Beats) + "/" + std::to_string(measure.Metre.BeatType) + " ";
        metre = measure.Metre;
        if (measure.KeyChange) {
            key = *measure.KeyChange;
            line += "\\key " + NoteName(Tonic(key)) + (key.Minor ? " \\minor " : " \\major ");
        }
        const double metreQ = metre.Beats * 4.0 / metre.BeatType;
        const bool pickup = i == 0 && song.PickupQ > Epsilon;
        const bool last = i + 1 == song.Measures.size();
        // a measure of another length than its metre inside the song
        if (!pickup && !last && std::abs(measure.LengthQ - metreQ) > Epsilon && measure.LengthQ > Epsilon) {
            line += "\\set Timing.measureLength = " + Moment(measure.LengthQ) + " ";
            irregular = true;
        } else if (irregular) {
            line += "\\set Timing.measureLength = " + Moment(metreQ) + " ";
            irregular = false;
        }
        if (measure.Jumps.Segno)
            line += "\\mark \\markup { \\musicglyph \"scripts.segno\" } ";
        if (measure.Jumps.Coda)
            line += "\\mark \\markup { \\musicglyph \"scripts.coda\" } ";

        double pos = 0;
        std::vector<std::string> graces;
        std::optional<std::pair<int, int>> tuplet;
        for (const TNotationNote& note : measure.Notes) {
            if (note.Grace) {
                if (note.Key >= 0)
                    graces.push_back(LilyPitch(note.Key, note.Spelling, key) + (note.Value > 0 ? std::to_string(note.Value) : "8"));
                continue;
            }
            if (note.MeasureRest) {
                if (tuplet) {
                    line += "} ";
                    tuplet.reset();
                }
                if (pos > Epsilon)
                    continue; // a measure rest beside other notes fills nothing more
                line += "R" + Fraction(measure.LengthQ > Epsilon ? measure.LengthQ : metreQ) + " ";
                pos = measure.LengthQ;
                graces.clear();
                continue;
            }
            if (note.OffsetQ > pos + 1e-4) {
                if (tuplet) {
                    line += "} ";
                    tuplet.reset();
                }
                line += "s" + Fraction(note.OffsetQ - pos) + " ";
                pos = note.OffsetQ;
            }
            if (!graces.empty()) {
                line += "\\grace { ";
                for (const std::string& g : graces)
                    line += g + " ";
                line += "} ";
                graces.clear();
            }
            const std::pair<int, int> ratio = {note.TupletActual, note.TupletNormal};
            if (tuplet && (*tuplet != ratio || note.TupletStart)) {
                line += "} ";
                tuplet.reset();
            }
            if (!tuplet && ratio.first != ratio.second) {
                line += "\\tuplet " + std::to_string(ratio.first) + "/" + std::to_string(ratio.second) + " { ";
                tuplet = ratio;
            }
            if (note.Key < 0) {
                line += "r" + Duration(note);
            } else {
                line += LilyPitch(note.Key, note.Spelling, key) + Duration(note);
                if (note.TieStart)
                    line += "~";
            }
            line += " ";
            if (tuplet && note.TupletStop) {
                line += "} ";
                tuplet.reset();
            }
            pos += note.LengthQ;
            // the first verse's syllable
            if (TakesSyllable(note, previous)) {
                const std::optional<TNotationSyllable>* syllable =
                    note.Syllables.empty() ? nullptr : &note.Syllables.front();
                if (syllable && *syllable) {
                    const TNotationSyllable& s = **syllable;
                    std::string text = s.Text;
                    if (s.Elision) {
                        std::string joined;
                        for (char c : text)
                            joined += c == ' ' ? std::string("\u203F") : std::string(1, c);
                        text = joined;
                    }
                    std::string word = LilyString(text);
                    if (!s.WordEnd)
                        word += " --";
                    else if (s.Extend)
                        word += " __";
                    syllables.push_back(word);
                    anySyllable = true;
                } else {
                    syllables.push_back("_");
                }
            }
            previous = note.Key >= 0 && note.TieStart ? &note : nullptr;
        }
        if (tuplet)
            line += "} ";
        if (pos < measure.LengthQ - 1e-4)
            line += "s" + Fraction(measure.LengthQ - pos) + " ";
        // jumps at its end, written over its last beat
        std::string end;
        if (measure.Jumps.Fine)
            end = "Fine";
        else if (measure.Jumps.DaCapo)
            end = hasJumpsFine ? "D.C. al Fine" : "D.C.";
        else if (measure.Jumps.DalSegno)
            end = hasJumpsFine ? "D.S. al Fine" : "D.S.";
        else if (measure.Jumps.ToCoda)
            end = "al Coda";
        if (!end.empty())
            line += "\\textEndMark \\markup { \\italic \"" + end + "\" } ";
        melody += line + "|\n";
        endRepeatLast = last && measure.RepeatEndTimes > 0;
        for (const TNotationChord& chord : measure.Chords)
            chords.emplace_back(startQ + std::min(chord.OffsetQ, measure.LengthQ), &chord);
        startQ += measure.LengthQ;
    }
    // the close
    {
        std::vector<std::string> commands;
        if (voltaOpen)
            commands.push_back("(volta #f)");
        if (endRepeatLast)
            commands.push_back("end-repeat");
        if (!commands.empty()) {
            melody += "  \\set Score.repeatCommands = #'(";
            for (std::size_t c = 0; c < commands.size(); ++c)
                melody += (c ? " " : "") + commands[c];
            melody += ")\n";
        }
        if (!endRepeatLast)
            melody += "  \\bar \"|.\"\n";
    }
    // the chords, each until the next one
    std::string harmonies;
    double at = 0;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const double from = chords[c].first;
        const double to = c + 1 < chords.size() ? chords[c + 1].first : startQ;
        if (to <= from + Epsilon)
            continue;
        if (from > at + Epsilon)
            harmonies += "s" + Fraction(from - at) + " ";
        const TNotationChord& chord = *chords[c].second;
        harmonies += NoteName(chord.Root) + Fraction(to - from) + ChordModifier(chord.Kind);
        if (chord.Bass)
            harmonies += "/" + NoteName(*chord.Bass);
        harmonies += " ";
        at = to;
    }
    while (!syllables.empty() && syllables.back() == "_")
        syllables.pop_back();
    for (const std::string& s : syllables)
        words += s + " ";

    std::string out = R"(\version "2.24.0"
% The first verse's melody of a song of the songbook's own, written by the songbook.
#(set! paper-alist (cons '("sheet" . (cons (* 174 mm) (* 100 mm))) paper-alist))
\paper {
  #(set-paper-size "sheet")
  page-breaking = #ly:one-page-breaking
  top-margin = 0 bottom-margin = 0 left-margin = 0 right-margin = 0
  indent = 0 tagline = ##f print-page-number = ##f
  % a short song's one line across the page too, as the longer ones
  ragged-right = ##f
  #(define fonts (set-global-fonts #:roman "FreeSans" #:sans "FreeSans" #:factor (/ staff-height pt 20)))
}
#(define (german-chord-root pitch lowercase?)
   (let* ((step (ly:pitch-notename pitch))
          (alter (ly:pitch-alteration pitch))
          (letter (vector-ref #("C" "D" "E" "F" "G" "A" "H") step)))
     (make-simple-markup
       (cond ((and (= step 6) (= alter FLAT)) "B")
             ((and (memv step '(2 5)) (= alter FLAT)) (string-append (substring letter 0 1) "s"))
             ((= alter FLAT) (string-append letter "es"))
             ((= alter SHARP) (string-append letter "is"))
             (else letter)))))
\layout {
  \context { \ChordNames chordRootNamer = #german-chord-root chordNoteNamer = #german-chord-root
              chordChanges = ##t }
  % room between words, around a hyphen and around each syllable (a held
  % syllable's empty ones too), so no two syllables run together under short
  % notes, and below a tuplet's number
  \context { \Lyrics \override LyricHyphen.minimum-distance = #1.2 \override LyricSpace.minimum-distance = #1.4
              \override LyricText.extra-spacing-width = #'(-1 . 1)
              \override VerticalAxisGroup.nonstaff-relatedstaff-spacing.padding = #1.2 }
}
melody = {
)";
    out += melody + "}\n";
    out += "harmonies = \\chordmode { " + harmonies + "}\n";
    out += "words = \\lyricmode { " + std::string(stanza ? "\\set stanza = \"1.\" " : "") + words + "}\n";
    out += "\\score {\n  <<\n";
    if (!chords.empty())
        out += "    \\new ChordNames { \\harmonies }\n";
    out += "    \\new Staff { \\new Voice = \"melody\" \\melody }\n";
    if (anySyllable)
        out += "    \\new Lyrics \\lyricsto \"melody\" \\words\n";
    out += "  >>\n  \\layout { }\n}\n";
    return out;
}

namespace {

bool ClosesPhrase(const QString& line)
{
    static const QString marks = QStringLiteral(",.;:!?“”\"»«)");
    const QString trimmed = line.trimmed();
    return !trimmed.isEmpty() && marks.contains(trimmed.back());
}

class TLineMaker {
public:
    // a chord that goes on is not named again
    void Chord(const QString& name)
    {
        if (name != last_)
            pending_.push_back(name);
        last_ = name;
    }
    void Syllable(const QString& text, bool wordEnd)
    {
        for (const QString& name : pending_)
            line_.Chords.push_back({static_cast<int>(line_.Text.size()), name});
        pending_.clear();
        line_.Text += text;
        if (wordEnd) {
            line_.Text += ' ';
            ++words_;
            if ((ClosesPhrase(line_.Text) && words_ >= 3) || line_.Text.size() > 48)
                Break();
        }
    }
    void Rest()
    {
        if (words_ >= 4 && line_.Text.endsWith(' '))
            Break();
    }
    void Break()
    {
        line_.Text = line_.Text.trimmed();
        if (!line_.Text.isEmpty() || !line_.Chords.empty())
            verse_.push_back(std::move(line_));
        line_ = {};
        words_ = 0;
    }
    TChordedVerse Verse()
    {
        for (const QString& name : pending_)
            line_.Chords.push_back({static_cast<int>(line_.Text.size()), name});
        pending_.clear();
        Break();
        return std::move(verse_);
    }

private:
    TChordedLine line_;
    TChordedVerse verse_;
    std::vector<QString> pending_;
    QString last_;
    int words_ = 0;
};

} // namespace

std::vector<TChordedVerse> VerseLines(const TNotatedSong& song)
{
    std::vector<TChordedVerse> verses;
    for (int v = 0; v < song.Verses; ++v) {
        TLineMaker maker;
        bool any = false;
        const TNotationNote* previous = nullptr;
        for (const TNotationMeasure& measure : song.Measures) {
            std::size_t next = 0;
            for (const TNotationNote& note : measure.Notes) {
                if (note.Grace)
                    continue;
                while (next < measure.Chords.size() && measure.Chords[next].OffsetQ <= note.OffsetQ + Epsilon)
                    maker.Chord(GermanChordName(measure.Chords[next++]));
                if (note.Key < 0) {
                    maker.Rest();
                } else if (TakesSyllable(note, previous) && static_cast<std::size_t>(v) < note.Syllables.size() &&
                           note.Syllables[v]) {
                    const TNotationSyllable& s = *note.Syllables[v];
                    maker.Syllable(QString::fromUtf8(s.Text.data(), static_cast<qsizetype>(s.Text.size())).simplified(),
                                   s.WordEnd);
                    any = true;
                }
                previous = note.Key >= 0 && note.TieStart ? &note : nullptr;
            }
            while (next < measure.Chords.size())
                maker.Chord(GermanChordName(measure.Chords[next++]));
        }
        TChordedVerse verse = maker.Verse();
        if (any)
            verses.push_back(std::move(verse));
    }
    // (their number is the sheet's: "4. Und am Morgen" loses its own)
    static const QRegularExpression stanza(QStringLiteral("^\\d+\\s*[.)]\\s*"));
    for (const std::string& text : song.TextVerses) {
        TChordedVerse verse;
        for (const QString& line : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split('\n')) {
            QString trimmed = line.simplified();
            if (verse.empty())
                trimmed.remove(stanza);
            if (!trimmed.isEmpty())
                verse.push_back({trimmed, {}});
        }
        if (!verse.empty())
            verses.push_back(std::move(verse));
    }
    return verses;
}

std::vector<TChordedVerse> MelodyVerseLines(const QByteArray& melody)
{
    static const std::array<char32_t, 256> cp1252 = [] {
        std::array<char32_t, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[b] = static_cast<char32_t>(b);
        for (char32_t c = 0x100; c < 0x2200; ++c)
            if (const int b = Cp1252Byte(c); b >= 0)
                table[static_cast<std::size_t>(b)] = c;
        return table;
    }();
    std::vector<TChordedVerse> verses;
    TSmf smf;
    try {
        smf = ReadSmf({reinterpret_cast<const std::uint8_t*>(melody.constData()), static_cast<std::size_t>(melody.size())},
                      1 << 20);
    } catch (const std::exception&) {
        return verses;
    }
    std::vector<const TSmfMetaEvent*> texts;
    for (const TSmfTrack& track : smf.Tracks)
        for (const TSmfMetaEvent& meta : track.Meta)
            if (meta.Type == 0x05 || meta.Type == 0x01)
                texts.push_back(&meta);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const TSmfMetaEvent* a, const TSmfMetaEvent* b) { return a->TimeMs < b->TimeMs; });
    TLineMaker maker;
    bool any = false;
    for (const TSmfMetaEvent* meta : texts) {
        if (meta->Data == "\r") {
            TChordedVerse verse = maker.Verse();
            if (any)
                verses.push_back(std::move(verse));
            any = false;
            continue;
        }
        std::string utf8;
        for (char c : meta->Data)
            AppendUtf8(utf8, cp1252[static_cast<unsigned char>(c)]);
        QString text = QString::fromStdString(utf8);
        const bool wordEnd = text.endsWith(' ');
        text = text.simplified();
        if (text.isEmpty())
            continue;
        maker.Syllable(text, wordEnd);
        any = true;
    }
    TChordedVerse verse = maker.Verse();
    if (any)
        verses.push_back(std::move(verse));
    return verses;
}

} // namespace tirilo
