#pragma once
// MusicXML files (.musicxml, .xml, and .mxl containers) as the songs a
// notation program exports: see MusicXmlReader.h for what is read.
#include "import/SongImport.h"

namespace tirilo {

class TMusicXmlImporter : public ISongImporter {
public:
    // "MusicXML-Dateien (*.musicxml *.mxl *.xml)".
    static TImportFormat Format();

    bool Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const override;
    TImportedSong Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const override;
};

} // namespace tirilo
