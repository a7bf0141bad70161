/*
 * Holds the table of importers, picks the one for a file, and supplies the file name helpers and
 * error sentence for them. Paths are cut at '/' only.
 */
#include "import/SongImport.h"

#include "import/AbcImporter.h"
#include "import/Importers.h"
#include "import/MidiImporter.h"
#include "import/MusicXmlImporter.h"

#include <algorithm>

namespace tirilo {

std::vector<TImporter> SongImporters()
{
    std::vector<TImporter> importers;
    importers.push_back({TMidiImporter::Format(), std::make_unique<TMidiImporter>()});
    importers.push_back({TMusicXmlImporter::Format(), std::make_unique<TMusicXmlImporter>()});
    importers.push_back({TAbcImporter::Format(), std::make_unique<TAbcImporter>()});
    return importers;
}

// The first importer that accepts wins, so table order decides. The pointer belongs to `importers`
// and is valid only while that table lives; null means none accepts.
const ISongImporter* ImporterFor(const std::vector<TImporter>& importers, std::string_view fileName,
                                 std::span<const std::uint8_t> head)
{
    for (const TImporter& importer : importers)
        if (importer.Reader->Accepts(fileName, head))
            return importer.Reader.get();
    return nullptr;
}

// `reason` is a phrase without a full stop, as the sentence adds its own.
std::string ImportErrorText(std::string_view fileName, std::string_view reason)
{
    return "„" + std::string(BaseName(fileName)) + "“ lässt sich nicht als Lied übernehmen: " + std::string(reason) + ".";
}

// Returns a view into the argument, which must outlive it.
std::string_view BaseName(std::string_view fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

std::string TitleFromFileName(std::string_view fileName)
{
    std::string_view name = BaseName(fileName);
    const std::size_t dot = name.find_last_of('.');
    // Only the last ending goes: "a.b.mid" gives "a.b". A leading dot stays, so ".mid" does not
    // become empty.
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name);
}

bool HasEnding(std::string_view fileName, const std::vector<std::string>& endings)
{
    std::string lower(BaseName(fileName));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::any_of(endings.begin(), endings.end(), [&](const std::string& ending) {
        // The name must be longer than the ending, so a file called just ".mid" does not match.
        return lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    });
}

} // namespace tirilo
