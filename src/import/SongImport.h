#pragma once
// Importers of outside song files. Each reads bytes (never a path, so tests
// and fuzzers need no file system) and gives the song in the songbook's
// melody dialect, or raises EImportError with one German sentence naming
// the file and what is wrong. The importers are one table, in the order
// they are asked; a new format is one importer and one row.
#include "base/Errors.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tirilo {

class EImportError : public Exception {
public:
    using Exception::Exception;
};

struct TImportedSong {
    std::string Title;                   // UTF-8, from the file; may be empty
    std::string Melody;                  // the melody in the songbook's dialect (Standard MIDI File bytes)
    int MelodyChannel = -1;              // 0..15; -1 none
    std::vector<std::string> FirstLines; // the first lyric lines as they will be sung (UTF-8)
    std::vector<std::string> Notices;    // German notes for the import dialog
    std::string Format;                  // what the file was, in German for the song's source note ("Karaoke-Datei")
    int Tune = 0;                        // the song's number in its file (ABC: its X: field); 0 a format without
};

// One song of a file that holds several (an ABC file's tunes).
struct TFileTune {
    int Number = 0;       // as the file numbers it (ABC: its X: field)
    std::string Title;    // UTF-8, may be empty
};

class ISongImporter {
public:
    virtual ~ISongImporter() = default;
    // True when this importer reads the file: by its name's ending and its first bytes.
    virtual bool Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const = 0;
    // `fileName` is only for messages and the title when the file has none.
    virtual TImportedSong Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const = 0;
    // A file that holds several songs: each one in the file's order, so
    // that the grown-up can choose; empty for a file of one song.
    virtual std::vector<TFileTune> Tunes(std::span<const std::uint8_t>) const { return {}; }
    // The song numbered `number` of such a file (raises as Import does).
    virtual TImportedSong ImportTune(std::span<const std::uint8_t> bytes, std::string_view fileName, int) const
    {
        return Import(bytes, fileName);
    }
};

// The file dialog's filters, one "Name (*.a *.b)" per format.
struct TImportFormat {
    std::string DialogFilter;
    std::vector<std::string> Endings; // lower case, with the dot
};

} // namespace tirilo
