#pragma once
// MIDI and karaoke files (.mid, .midi, .kar) into the songbook's melody
// dialect. The words come in either of the two ways such files carry them:
// lyric meta events, one syllable each (a space, a hyphen or nothing
// joining syllables into words, carriage return ending a line and line
// feed a paragraph), or the text events of the "Soft Karaoke" files
// (header lines starting with '@', '\' starting a paragraph and '/' a
// line). The track and kind with the most syllables is the lyrics, so
// nothing is sung twice; a paragraph is a verse. The melody is the channel
// whose notes start with the syllables.
#include "import/SongImport.h"
#include "import/SongScore.h"

#include <cstddef>
#include <string>

namespace tirilo {

class TMidiImporter : public ISongImporter {
public:
    static constexpr std::size_t MostBytes = 16 * 1024 * 1024;
    static constexpr double MostMinutes = 30;
    static constexpr std::size_t MostEvents = 200000;
    // A note that starts this close to a syllable (milliseconds) is sung to it.
    static constexpr double SungNoteMs = 40;
    // A line end followed by this long a rest before the next syllable ends
    // a verse, in files that mark no paragraphs (the songbook's own melodies
    // among them): milliseconds.
    static constexpr double VerseRestMs = 2000;

    // "MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)".
    static TImportFormat Format();

    struct TRead {
        TSongScore Score;
        std::string Format; // "MIDI-Datei" or "Karaoke-Datei"
    };
    // The score the file holds; raises EImportError naming the file when it
    // is no MIDI file, holds no lyrics or lies beyond the limits.
    static TRead Read(std::span<const std::uint8_t> bytes, std::string_view fileName);

    bool Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const override;
    TImportedSong Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const override;
};

} // namespace tirilo
