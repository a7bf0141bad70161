#pragma once
// The importers of outside song files, in the order they are asked, each
// with its row of the file dialog's filters; and the wording they share.
#include "import/SongImport.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tirilo {

struct TImporter {
    TImportFormat Format;
    std::unique_ptr<ISongImporter> Reader;
};

// Every format the songbook imports; a new format is one row here.
std::vector<TImporter> SongImporters();

// The first importer that reads the file, or null.
const ISongImporter* ImporterFor(const std::vector<TImporter>& importers, std::string_view fileName,
                                 std::span<const std::uint8_t> head);

// The message of a refused file: „name“ and the reason, one sentence.
std::string ImportErrorText(std::string_view fileName, std::string_view reason);

// The name of a file without its folder.
std::string_view BaseName(std::string_view fileName);
// The name of a file without its folder and its ending: the title of a song
// whose file names none.
std::string TitleFromFileName(std::string_view fileName);

// True when the name ends in one of the endings (lower case, with the dot),
// whatever the case of its letters.
bool HasEnding(std::string_view fileName, const std::vector<std::string>& endings);

} // namespace tirilo
