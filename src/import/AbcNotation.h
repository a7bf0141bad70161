#pragma once
// An ABC tune as it is written on paper, for its sheet and for writing it
// as MusicXML: the key (with its mode), metre, tempo and title from the
// tune's header; the sung notes with their lengths as abc2midi plays them
// (its karaoke file of the tune, at its tick resolution), cut into measures
// by the metre after the pickup the tune starts with; the chord symbols in
// quotes where the text puts them; every verse's syllables (abc2midi's, by
// the ABC rules of the w: lines) on their notes; and the W: lines as verses
// printed after the tune, their stanza numbers off (the sheet numbers them). Repeats come out as they are sung, unfolded.
#include "import/AbcImporter.h"
#include "import/Notation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tirilo {

// `verses`: abc2midi's run of the tune for each verse (AbcTuneForVerse and
// its karaoke file), the first verse first. A tune abc2midi made nothing
// of gives no measures. Never raises for what the bytes hold.
TNotatedSong AbcNotation(std::span<const std::uint8_t> bytes, int number, const std::vector<TAbcVerseRun>& verses);

// A chord symbol as ABC writes it in quotes ("G", "D7", "Em", "A/C#",
// "Bbmaj7"); none for an annotation or anything else.
std::optional<TNotationChord> AbcChordSymbol(const std::string& text);

} // namespace tirilo
