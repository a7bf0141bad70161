/*
 * Recognises MusicXML by file ending or by the root element's name in the first bytes, and turns
 * it into a song. Import unpacks a zipped score first, reads the XML into a timed score and hands
 * that to ImportedSongFromScore.
 */
#include "import/MusicXmlImporter.h"

#include "import/Importers.h"
#include "import/MelodyWriter.h"
#include "import/MusicXmlReader.h"

#include <string_view>

namespace tirilo {

TImportFormat TMusicXmlImporter::Format()
{
    return {"MusicXML-Dateien (*.musicxml *.mxl *.xml)", {".musicxml", ".mxl", ".xml"}};
}

bool TMusicXmlImporter::Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const
{
    if (HasEnding(fileName, Format().Endings))
        return true;
    // A score under another name: XML whose first bytes name a MusicXML root.
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    return text.find("<score-partwise") != std::string_view::npos ||
           text.find("<score-timewise") != std::string_view::npos;
}

TImportedSong TMusicXmlImporter::Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const
{
    const std::string name(BaseName(fileName));
    if (IsZip(bytes)) {
        // This string owns the unpacked XML that the span below only points into, so it has to
        // live until ReadMusicXml has returned.
        const std::string score = UnpackMxl(bytes, name);
        return ImportedSongFromScore(
            ReadMusicXml({reinterpret_cast<const std::uint8_t*>(score.data()), score.size()}, name), name,
            "MusicXML-Datei");
    }
    return ImportedSongFromScore(ReadMusicXml(bytes, name), name, "MusicXML-Datei");
}

} // namespace tirilo
