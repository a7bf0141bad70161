#pragma once
// A song of the library: who it is, what it is called, which book it is in,
// where it came from and how it sings. Its melody, picture and preview are
// read only when asked for, so that a book of many songs costs little until
// a song is opened or its preview shown.
#include "library/SongId.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

namespace tirilo {

inline constexpr const char* BuiltInBookTitle = "Tirilo";
inline constexpr const char* OwnBookTitle = "Meine Lieder";

enum class TSongPart {
    Melody,  // Standard MIDI File bytes in the songbook's melody dialect
    Picture, // JPEG, drawn for the song page (780 x 470 and larger)
    Preview, // JPEG, 250 x 250, the contents page's preview
};

// Reads a part of a song; raises EResNotFound or EInOutError with a German
// sentence when it cannot.
using TSongReader = std::function<QByteArray(TSongPart part)>;

// Where an own song came from; empty for a built-in song.
struct TSongOrigin {
    std::string Format;     // German, e.g. "Karaoke-Datei"
    std::string FileName;   // the imported file's name, without its folder (UTF-8)
    std::string SourceNote; // what the grown-up noted, e.g. "aus dem Liederbuch der Kita" (UTF-8)
    std::string Date;       // when it was added, "2027-01-04"
    int Tune = 0;           // the song's number in its file when the file holds several (ABC: X:); 0 none
    std::string KeptFile;   // the imported file's name in the song's folder ("import.musicxml"); may be empty
};

struct TSong {
    TSongId Id;
    std::string Title; // UTF-8
    std::string Book;  // BuiltInBookTitle or OwnBookTitle
    TSongOrigin Origin;
    int MelodyChannel = -1; // 0..15 the sung melody's channel; -1 found by the player
    // Whether every verse marker holds a pause before the next verse
    // (not in one built-in song, whose verses run on).
    bool VersePauses = true;
    // Names the picture caches keep the drawn picture and preview under: a
    // resource name of the program for a built-in song; for an own song the
    // file's path, '#' and a version that changes with the picture.
    std::string PictureName;
    std::string PreviewName;
    TSongReader Read;
    // An own song's folder (its kept file and engravings are there); empty for a built-in song.
    std::string Folder;

    bool BuiltIn() const { return Id.BuiltInNumber().has_value(); }
    // The built-in song's number, 0 for an own song.
    int Number() const { return Id.BuiltInNumber().value_or(0); }
    QByteArray Melody() const { return Read(TSongPart::Melody); }
    QByteArray Picture() const { return Read(TSongPart::Picture); }
    QByteArray Preview() const { return Read(TSongPart::Preview); }
};

} // namespace tirilo
