#pragma once
// Writes a song score as a melody in the songbook's own dialect, so that an
// imported song sings like a built-in one: a Standard MIDI File of format 1
// at one tempo (a conductor track with the tempo alone, the melody's channel
// with the lyrics in the track after it, then one track per other channel),
// one lyric event per syllable in code page 1252 with a trailing space at
// each word's end, a verse marker at the tick of each verse's last
// syllable, enough music after each marker for the verse pause, and no
// other text.
#include "import/SongImport.h"
#include "import/SongScore.h"

#include <string>
#include <string_view>
#include <vector>

namespace tirilo {

struct TWrittenMelody {
    std::string Bytes;                 // the Standard MIDI File; empty when the score has no syllable to sing
    int MelodyChannel = -1;            // the channel of the lyrics track's first note (what "melody off" mutes); -1: none
    std::vector<std::string> Lines;    // the lyric lines as the line builder makes them (UTF-8), an empty line after each verse
    std::vector<std::string> Notices;  // German, for the grown-up who imports the song
};

class TMelodyWriter {
public:
    // The music after a verse marker, in milliseconds at the song's own
    // tempo, before the next verse's first syllable or the song's end: the
    // verse pause (2 s) lasts that long at the fastest tempo a grown-up can
    // choose (150 %), as in every built-in song, so that the next verse
    // never starts while the pause still shows the last one. Where the
    // score has less, the notes sounding just after the verse's last
    // syllable are held longer, and all that follows comes later by as
    // much. The melody written has this room less at most one tick.
    static constexpr double RoomAfterVerseMs = 3000;
    // The longest tick, in milliseconds: every event lies within half of it
    // of its time in the score.
    static constexpr double LongestTickMs = 0.5;
    // Lines of the line builder (characters, trailing space included).
    static constexpr std::size_t LineLimit = 52;
    // The shortest line the lyrics display's highlight can leave again; a
    // line the builder would make shorter gets spaces after its last word.
    static constexpr std::size_t ShortestLine = 5;

    static TWrittenMelody Write(const TSongScore& score);
};

// The imported song a score gives: the melody written, its title (the
// file's name without its ending when the score has none), its first lines
// and the notices. Raises EImportError naming the file when there is no
// syllable to sing.
TImportedSong ImportedSongFromScore(const TSongScore& score, std::string_view fileName, std::string format);

} // namespace tirilo
