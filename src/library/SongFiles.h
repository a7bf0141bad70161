#pragma once
// Outside files on their way into the library: a song file read by the
// first importer that takes it, a picture file read for a song. Each raises
// one German sentence naming the file (EImportError from the importer,
// ELibraryError otherwise); nothing is stored here.
#include "import/Importers.h"
#include "library/Library.h"

#include <QByteArray>

#include <vector>
#include <string>

namespace tirilo {

// The largest outside song file read (bytes): what the importers take.
inline constexpr qint64 MaxOutsideSongBytes = 16 << 20;
// The largest picture file read (bytes): a photograph of a child's drawing.
inline constexpr qint64 MaxOutsidePictureBytes = 40 << 20;

// A file's bytes, at most `limit` of them.
QByteArray ReadOutsideFile(const std::string& path, qint64 limit);

// The song in the file at `path`, read by the first of `importers` that
// accepts it, ready to be added (its title and source note as the file
// gives them, no picture).
TNewSong ImportSongFile(const std::vector<TImporter>& importers, const std::string& path);

// Whether the file's name ends in one of the importers' endings, whatever
// the case of its letters: a file the importers are meant for.
bool IsOutsideSongFile(const std::vector<TImporter>& importers, const std::string& path);

} // namespace tirilo
