#pragma once
// ABC notation (.abc) through abc2midi of Debian's abcmidi package: each
// tune's karaoke MIDI goes through the MIDI importer. The words are the
// aligned `w:` lines (abc2midi applies the ABC rules for - _ * ~ \- | to
// them); where several `w:` lines follow a music line they are verses, and
// the tune is sung once per verse: abc2midi runs once per verse on the tune
// with only that verse's lines (a music line with fewer lines keeps its
// first, so a refrain written once is sung in every verse). A stanza number
// before the verse's first syllable ("1.~Mor-gens") is taken off. `W:`
// lines (words after the tune) are not sung. Chord symbols sound through
// abc2midi's chord track, quietly under the melody unless the file sets
// their loudness (%%MIDI chordvol, bassvol).
#include "import/Notation.h"
#include "import/SongImport.h"
#include "import/SongScore.h"

#include <string>
#include <vector>

namespace tirilo {

// A tune: its X: field and its first T: field.
using TAbcTune = TFileTune;

// The tunes of a file, in their order.
std::vector<TAbcTune> AbcTunes(std::span<const std::uint8_t> bytes);

// The tune `number` with only verse `verse` (0 the first) under its notes,
// stanza number taken off, and the file's header before it, without any
// directive to read another file: what abc2midi gets. Empty when there is
// no such tune.
std::string AbcTuneForVerse(std::span<const std::uint8_t> bytes, int number, int verse);
// The tune `number` as the file writes it, every line of it, the file's
// header before it. Empty when there is no such tune.
std::string AbcTuneText(std::span<const std::uint8_t> bytes, int number);
// How many verses the tune `number` has under its notes (0: no w: lines).
int AbcVerseCount(std::span<const std::uint8_t> bytes, int number);

// The syllables of a tune's w: lines by the ABC rules (a space, `*`, `_`
// and `|` end a word, `-` joins two syllables of one, `~` is a space inside
// one, `\-` a hyphen), each with whether it ends a word.
std::vector<std::pair<std::string, bool>> AbcSyllables(const std::string& tune);

// A verse as abc2midi made it: the tune it was given and its karaoke file.
struct TAbcVerseRun {
    std::string Tune;
    std::string Midi;
};

// The verses of one tune joined into one song: one after the other, with
// room for the verse pause. The word ends are the w: lines' own (abc2midi
// loses the space after a held syllable) where their syllables match.
TSongScore JoinAbcVerses(const std::vector<TAbcVerseRun>& verses, std::string_view fileName);

class TAbcImporter : public ISongImporter {
public:
    // abc2midi gets this long for all the verses of a tune (milliseconds)
    // before it is stopped and the file refused.
    static constexpr int TimeLimitMs = 10000;
    static constexpr std::size_t MostBytes = 1u << 20;

    // `abc2midi`: the program, found in PATH when empty.
    explicit TAbcImporter(std::string abc2midi = {}, int timeLimitMs = TimeLimitMs);

    // "ABC-Noten (*.abc)".
    static TImportFormat Format();

    bool Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const override;
    // The file's first tune; a notice names the others.
    TImportedSong Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const override;
    // The tunes when the file holds several.
    std::vector<TFileTune> Tunes(std::span<const std::uint8_t> bytes) const override;
    // The tune with the X: number `number`.
    TImportedSong ImportTune(std::span<const std::uint8_t> bytes, std::string_view fileName,
                             int number) const override;

    // The tune `number` as written (AbcNotation.h), from the same runs of
    // abc2midi; raises as ImportTune does.
    TNotatedSong Notation(std::span<const std::uint8_t> bytes, std::string_view fileName, int number) const;

private:
    // abc2midi once per verse of the tune; `title` gets its title.
    std::vector<TAbcVerseRun> Run(std::span<const std::uint8_t> bytes, const std::string& name, int number,
                                  std::string& title) const;

    std::string abc2midi_;
    int timeLimitMs_;
};

} // namespace tirilo
