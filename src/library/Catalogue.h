#pragma once
// The built-in book's songs: their numbers and the places of their titles on
// the contents page. Captions are UTF-8 and exact, spaces included ("Alle meine
// Entchen " ends with one, " Weißt du, ..." begins with one).
#include <array>
#include <string>
#include <string_view>

namespace tirilo {

struct TCatalogueEntry {
    int Number;               // 1..19, no 7: the title label's Tag and the stem of the song's resource names
    std::string_view Caption; // UTF-8
    int Left;                 // pixels from the contents page's left edge
    int Top;                  // pixels from the contents page's top edge
    int Width;                // box width in pixels; the caption is centred in it
};

// Every title box is this high, in pixels.
inline constexpr int TitleHeight = 20;
// Titles use "MS Sans Serif" at a character height of 16 pixels.
inline constexpr int TitleFontHeight = -16;

inline constexpr std::array<TCatalogueEntry, 18> Catalogue{{
    {1, "Alle meine Entchen ", 45, 46, 300},
    {2, "Auf unsrer Wiese gehet was", 45, 73, 300},
    {3, "Backe backe Kuchen", 45, 100, 300},
    {4, "Brüderchen komm tanz mit mir", 45, 127, 300},
    {5, "Der Kuckuck und der Esel", 45, 154, 300},
    {6, "Ein Vogel wollte Hochzeit machen", 45, 181, 300},
    {8, "Es tanzt ein Bi-ba Butzemann ", 45, 208, 300},
    {9, "Fuchs, du hast die Gans gestohlen", 45, 235, 300},
    {10, "Grün ja grün sind alle meine Kleider", 45, 262, 300},
    {11, "Hänschen klein", 45, 289, 300},
    {12, "Hänsel und Gretel", 45, 316, 300},
    {13, "Häschen in der Grube", 93, 343, 200},
    {14, "Hopp, hopp, hopp", 93, 370, 200},
    {15, "Kuckuck", 93, 397, 200},
    {16, "Laterne, Laterne", 447, 316, 300},
    {17, "Schlaf Kindchen schlaf", 498, 343, 200},
    {18, "Summ, summ, summ", 498, 370, 200},
    {19, " Weißt du, wieviel Sternlein stehen", 447, 397, 300},
}};

// The entry of a song number, or nullptr for a number without a song (7, 0, 20, ...).
const TCatalogueEntry* FindCatalogueEntry(int number);

// The built-in song that sings its verses without the pause between them.
inline constexpr int BuiltInSongWithoutVersePause = 6;

// Resource names of a built-in song, formed from its number: "<n>Bild" the song picture,
// "<n>Sound" the melody, "<n+100>Bild" the preview (lookups ignore case).
std::string SongPictureName(int number);
std::string SongMelodyName(int number);
std::string SongPreviewName(int number);

} // namespace tirilo
