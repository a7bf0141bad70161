#pragma once
// The index file of an own song's folder ("lied.txt"): UTF-8 text, one
// "key=value" a line, so that a grown-up can read it and the library can
// tell a damaged one. Keys: titel (needed), quelle, format, datei, datum,
// melodiekanal (0..15), import (the imported file's name in the folder),
// liednummer (the song's number in a file of several, e.g. an ABC tune's X:),
// bild=standard (the picture is the default one drawn with the title).
// Unknown keys are kept out of the way for later versions; comment lines
// start with '#'.
#include <QByteArray>

#include <optional>
#include <string>

namespace tirilo {

struct TSongIndex {
    std::string Title;
    std::string SourceNote;
    std::string Format;
    std::string FileName;
    std::string Date;
    int MelodyChannel = -1;
    std::string KeptFile; // file name in the song's folder, e.g. "import.kar"; may be empty
    int Tune = 0;         // the song's number in the kept file; 0 none
    bool DefaultPicture = false; // the pictures are drawn with the title (drawn again when it changes)
};

// Index files larger than this are damaged (bytes).
inline constexpr qsizetype MaxSongIndexBytes = 64 * 1024;

// The index in `bytes`, or nullopt with `problem` told (German: what is
// wrong) for one that is too large, not UTF-8, holds a line without '=', a
// bad channel or no title.
std::optional<TSongIndex> ParseSongIndex(const QByteArray& bytes, std::string& problem);
QByteArray WriteSongIndex(const TSongIndex& index);

// A text from outside made fit for one line of the index and a page: valid
// UTF-8 (invalid bytes read as code page 1252), control characters as
// spaces, runs of spaces kept, the ends trimmed, at most `maxChars`
// characters.
std::string OneLineText(const std::string& text, int maxChars = 200);

} // namespace tirilo
