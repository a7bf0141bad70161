#pragma once
// An own song's sheet made ready for the page: from its kept notation file
// (MusicXML, ABC) the first verse engraved by LilyPond in the chosen key
// and the other verses as text; without LilyPond, or for a song from a
// MIDI or karaoke file, the verses with their chords (where known) and one
// line saying why there are no notes. Making it may run LilyPond for
// seconds: call it off the window's thread.
#include "OwnSheet.h"
#include "SongSheets.h"

#include "import/Notation.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace tirilo {

struct TSong;

// (TOwnSheet, what the page shows, is in SongSheets.h.)


// The song as written in its kept file, where that is a notation file the
// songbook reads (of an ABC file the tune `tune`, 0 the first); nullopt
// for a MIDI or karaoke file. Raises EImportError for a damaged one, and
// for ABC where abc2midi is missing.
std::optional<TNotatedSong> KeptNotation(const QByteArray& bytes, const std::string& fileName, int tune = 0);
// The own song as written in the file it was imported from (KeptNotation),
// nullopt where it has none or none with notes.
std::optional<TNotatedSong> OwnSongNotation(const TSong& song);

// The sheet of the own song `song` in the key and tempo of `choice`;
// `lilypond` the program (empty: none, the sheet has no staff). Its
// engraving is kept in the song's folder and used again.
TOwnSheet MakeOwnSheet(const TSong& song, const TSheetChoice& choice, const QString& lilypond);

} // namespace tirilo
