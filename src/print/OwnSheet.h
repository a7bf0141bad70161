#pragma once
// What an own song's sheet says, written from its notated model: the
// LilyPond input of the first verse's melody (the songbook writes every
// word of it; nothing of the imported file goes in but escaped text), the
// key's German name, German chord names and the verses as lines of text
// with their chords, each moved to the key the parents chose.
#include "import/Notation.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tirilo {

// A LilyPond string: in quotes, backslashes and quotes escaped, control
// characters as spaces, invalid UTF-8 replaced. LilyPond reads nothing in
// it but text (no Scheme, no command, no comment).
std::string LilyString(std::string_view text);

// The song moved `shift` semitones up (negative: down) the way an engraver
// transposes: by the interval from its tonic to the new key's tonic, which
// is spelt with the fewer accidentals (F sharp major over G flat), every
// note and chord spelt as the new key spells it.
TNotatedSong Transposed(const TNotatedSong& song, int shift);

// "D-Dur", "fis-Moll", "B-Dur", "Es-Dur", "H-Dur".
QString GermanKeyName(const TNotationKey& key);
// "G", "Fism", "D7", "H", "B", "Es/G" as the built-in sheets name chords.
QString GermanChordName(const TNotationChord& chord);

// The LilyPond input of the first verse (its syllables under the staff,
// the chord symbols over it) as written in `song` (transpose it first):
// engraved as SVG, 174 mm wide, in the built-in sheets' look.
std::string LilyPondInput(const TNotatedSong& song);

// A verse line as text, with chord names over the syllables they start on.
struct TChordedLine {
    struct TChordAt {
        int Position = 0; // index into Text (UTF-16) of the syllable the chord starts on
        QString Name;
    };
    QString Text;
    std::vector<TChordAt> Chords;
};
using TChordedVerse = std::vector<TChordedLine>;

// Every verse under the notes (then the text verses after the tune), as
// lines: a line ends after a word that closes a phrase (a comma, full stop
// and the like) or at a rest, once it has a few words.
std::vector<TChordedVerse> VerseLines(const TNotatedSong& song);

// The verses of a melody in the songbook's dialect (its lyric events, a
// verse marker after each verse), as lines without chords. Empty for a
// melody that cannot be read.
std::vector<TChordedVerse> MelodyVerseLines(const QByteArray& melody);

} // namespace tirilo
