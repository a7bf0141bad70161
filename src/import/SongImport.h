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
};

class ISongImporter {
public:
    virtual ~ISongImporter() = default;
    // True when this importer reads the file: by its name's ending and its first bytes.
    virtual bool Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const = 0;
    // `fileName` is only for messages and the title when the file has none.
    virtual TImportedSong Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const = 0;
};

// The file dialog's filters, one "Name (*.a *.b)" per format.
struct TImportFormat {
    std::string DialogFilter;
    std::vector<std::string> Endings; // lower case, with the dot
};

} // namespace tirilo
