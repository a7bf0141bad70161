#pragma once
// MusicXML scores (partwise or timewise, plain or packed in an .mxl
// container) read into a song score: every part sounds on its own channel,
// repeats, endings and jumps are unfolded as a singer sings them, and the
// lyrics of the part that carries them become the sung verses.
#include "import/Notation.h"
#include "import/SongScore.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace tirilo {

// Quarters per minute where a score names no tempo.
inline constexpr double MusicXmlDefaultQpm = 100;

struct TMusicXmlOptions {
    // A song of melody and chord symbols only gets a quiet bass and chord
    // accompaniment in its metre.
    bool AccompanyChords = true;
};

// Reads an uncompressed score. Raises EImportError (one German sentence
// naming `fileName`) for what is not a readable score, and for a score
// without lyrics, which cannot be sung along.
TSongScore ReadMusicXml(std::span<const std::uint8_t> bytes, std::string_view fileName,
                        const TMusicXmlOptions& options = {});

// The score as written (plain or an .mxl container), for its sheet: the
// sung voice of the part that carries the words (the part with the most
// notes where none has words). Raises EImportError as ReadMusicXml does,
// but takes a score without words.
TNotatedSong ReadMusicXmlNotation(std::span<const std::uint8_t> bytes, std::string_view fileName);

// True for the bytes of a zip file (an .mxl container).
bool IsZip(std::span<const std::uint8_t> head);

// The score inside an .mxl container: the first root file that
// META-INF/container.xml names. Raises EImportError for a damaged container
// and for one that would unpack beyond a sane size or ratio.
std::string UnpackMxl(std::span<const std::uint8_t> bytes, std::string_view fileName);

} // namespace tirilo
