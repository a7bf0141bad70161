#pragma once
// A song as it is written on paper: the sung voice in measures with its
// written note values, chord symbols, repeat marks and the syllables of
// every verse under their notes, as a notation file (MusicXML, ABC) brings
// it. Sheets are engraved from it and notation files written from it; the
// timed score (SongScore.h) is what is sung and played.
//
// Plain data: every reader fills it, every writer reads it. Texts are UTF-8.
#include <optional>
#include <string>
#include <vector>

namespace tirilo {

// A key signature.
struct TNotationKey {
    int Fifths = 0;         // -7..7: flats negative, sharps positive (D major: 2)
    bool Minor = false;     // the mode: false major, true minor (fifths as written: A minor 0)
};

// A metre.
struct TNotationMetre {
    int Beats = 4;          // the upper number ("3+2" is 5)
    int BeatType = 4;       // the lower number: 2, 4, 8, 16
};

// A note's name as written, for spelling it (F sharp, not G flat).
struct TNotationSpelling {
    int Step = -1;          // 0 C, 1 D, 2 E, 3 F, 4 G, 5 A, 6 B; -1 unknown (spell it from the key)
    int Alter = 0;          // semitones: -2 double flat .. 2 double sharp
};

// One syllable of one verse under a note.
struct TNotationSyllable {
    // The syllable, without hyphen or stanza number. Where `Elision` is set,
    // the syllables sung on this one note are separated by a single space.
    std::string Text;
    bool WordEnd = true;    // the last (or only) syllable of its word; else a hyphen leads on
    bool Extend = false;    // held over the following notes (a melisma line after it)
    bool Elision = false;   // several syllables on one note, joined by an undertie
};

// A note or rest of the sung voice.
struct TNotationNote {
    double OffsetQ = 0;     // from the measure's start, in quarters
    int Key = -1;           // MIDI key as sounding (middle C 60); -1 a rest
    TNotationSpelling Spelling; // the written name of `Key`; ignored for a rest
    // The written value as the denominator of the whole note: 1 whole,
    // 2 half, 4 quarter, 8 eighth, 16, 32, 64, 128; 0 a breve.
    int Value = 4;
    int Dots = 0;           // 0..3
    // A tuplet: `TupletActual` notes in the time of `TupletNormal` (a triplet
    // 3 in 2). 1:1 outside a tuplet.
    int TupletActual = 1;
    int TupletNormal = 1;
    bool TupletStart = false; // the first note of a tuplet bracket
    bool TupletStop = false;  // the last note of a tuplet bracket
    bool TieStart = false;  // tied to the next note of the same key
    bool Grace = false;     // a grace note: no time of its own (`LengthQ` 0)
    bool MeasureRest = false; // a rest filling the whole measure, whatever its `Value`
    // The sounding length in quarters, the tuplet and dots included; for a
    // whole-measure rest the measure's length; 0 for a grace note.
    double LengthQ = 1;
    // Per verse (index 0 the first verse) the syllable sung on this note;
    // none where the note continues the syllable before (inside a word or a
    // melisma) or the verse has nothing here. May be shorter than the verses.
    std::vector<std::optional<TNotationSyllable>> Syllables;
};

// A chord symbol over the sung voice.
struct TNotationChord {
    double OffsetQ = 0;     // from the measure's start, in quarters
    TNotationSpelling Root; // Step 0..6 always set
    // The chord's kind in MusicXML's words: "major", "minor", "dominant"
    // (a seventh chord), "major-seventh", "minor-seventh", "diminished",
    // "augmented", "suspended-fourth", "major-sixth", ... ; "major" where unknown.
    std::string Kind = "major";
    std::optional<TNotationSpelling> Bass; // a slash chord's bass note
    std::string Text;       // as written in the file ("Am7"), may be empty; for showing only
};

// Where the singer jumps, as marked in a measure.
struct TNotationJumps {
    bool Segno = false;     // the sign to go back to (at the measure's start)
    bool Coda = false;      // the coda starts here
    bool ToCoda = false;    // at the measure's end, on the last time, to the coda
    bool DaCapo = false;    // at the measure's end, back to the beginning
    bool DalSegno = false;  // at the measure's end, back to the sign
    bool Fine = false;      // the song ends here after a jump back
};

struct TNotationMeasure {
    // The metre in force in this measure (set in every measure, so a
    // change shows as a difference to the measure before).
    TNotationMetre Metre;
    std::optional<TNotationKey> KeyChange; // a new key from this measure on
    double LengthQ = 4;     // as written, in quarters; shorter in a pickup or a closing part measure
    std::vector<TNotationNote> Notes;      // in time order, grace notes before the note they ornament
    std::vector<TNotationChord> Chords;    // by offset
    bool RepeatStart = false;  // a repeat sign |: at the start
    int RepeatEndTimes = 0;    // a repeat sign :| at the end, played this many times in all (2 usual); 0 none
    std::vector<int> Ending;   // a volta bracket starts here: the passes it is sung on ({1}, {2, 3})
    bool EndingStop = false;   // a volta bracket ends with this measure
    TNotationJumps Jumps;
};

struct TNotatedSong {
    std::string Title;
    std::string Composer;   // "Weise", may be empty
    std::string Lyricist;   // "Worte", may be empty
    TNotationKey Key;       // at the start
    TNotationMetre Metre;   // at the start
    double TempoQpm = 0;    // quarters per minute; 0 where the file names no tempo
    double PickupQ = 0;     // the upbeat's length in quarters; 0 none (the first measure is then full)
    std::vector<TNotationMeasure> Measures; // of the sung voice
    int Verses = 0;         // the verses sung under the notes (the longest `Syllables`)
    // Verses printed after the tune only, not under notes (ABC W: lines);
    // each its lines separated by '\n'.
    std::vector<std::string> TextVerses;
};

} // namespace tirilo
