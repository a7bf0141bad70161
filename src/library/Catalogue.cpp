/*
 * Finds catalogue entries by number, null if there is none, and builds resource names from song
 * numbers.
 */
#include "library/Catalogue.h"

namespace tirilo {

const TCatalogueEntry* FindCatalogueEntry(int number)
{
    for (const TCatalogueEntry& entry : Catalogue)
        if (entry.Number == number)
            return &entry;
    return nullptr;
}

std::string SongPictureName(int number)
{
    return std::to_string(number) + "Bild";
}

std::string SongMelodyName(int number)
{
    return std::to_string(number) + "Sound";
}

// The offset keeps previews apart: song 7 gives "107Bild", its picture "7Bild".
std::string SongPreviewName(int number)
{
    return std::to_string(number + 100) + "Bild";
}

} // namespace tirilo
