#pragma once
// Own songs for tests and benchmarks: a small melody in the songbook's
// dialect as an importer gives it, and a library folder filled with many
// songs at once (one song added the library's way, its folder copied with
// other titles), as a family's library after years of use.
#include "library/Library.h"
#include "library/SongIndex.h"
#include "support/SmfWriter.h"

#include <QDir>
#include <QFile>

#include <string>

namespace tirilo {

// Two verses of two syllables on channel 0, 120 beats per minute, 2.5 s of
// music after each verse marker.
inline TImportedSong ImportedTestSong(const std::string& title = "Ein Testlied")
{
    TrackData voice;
    voice.Raw(0, {0xC0, 0}).Raw(0, {0x90, 60, 90}).Meta(0, 5, "Sin").Raw(96, {0x80, 60, 0});
    voice.Raw(0, {0x90, 62, 90}).Meta(0, 5, "gen ").Meta(0, 5, "\r").Raw(96, {0x80, 62, 0});
    voice.Raw(960, {0x90, 64, 90}).Meta(0, 5, "Tan").Raw(96, {0x80, 64, 0});
    voice.Raw(0, {0x90, 65, 90}).Meta(0, 5, "zen ").Meta(0, 5, "\r").Raw(96, {0x80, 65, 0}).End(960);
    const Bytes bytes = Concat({Header(0, 1, 192), voice.Chunked()});
    TImportedSong song;
    song.Title = title;
    song.Melody.assign(bytes.begin(), bytes.end());
    song.MelodyChannel = 0;
    song.FirstLines = {"Singen", "Tanzen"};
    song.Format = "MIDI-Datei";
    return song;
}

inline TNewSong NewTestSong(const std::string& title = "Ein Testlied")
{
    TNewSong song;
    song.Imported = ImportedTestSong(title);
    song.KeptFile = QByteArray::fromStdString(song.Imported.Melody);
    song.FileName = "testlied.mid";
    return song;
}

// Fills `folder` with `count` own songs titled "Lied 1" … (German words in
// between, so that the sort has work); returns the folder's ids in order.
inline std::vector<std::string> GenerateOwnSongs(const std::string& folder, int count)
{
    std::vector<std::string> ids;
    if (count <= 0)
        return ids;
    TSongId first;
    {
        TLibrary library(folder);
        first = library.Add(NewTestSong("Lied 1"));
    }
    ids.push_back(first.Text());
    const QString source = QString::fromStdString(folder + "/" + first.Text());
    static const char* words[] = {"Apfel", "Bär", "Kuckuck", "Öl", "Sonne", "Zebra", "Ärger", "Mond"};
    for (int n = 2; n <= count; ++n) {
        const std::string id = "lied-" + std::to_string(n);
        const QString target = QString::fromStdString(folder + "/" + id);
        QDir().mkpath(target);
        for (const QString& file : QDir(source).entryList(QDir::Files))
            if (file != "lied.txt")
                QFile::copy(source + "/" + file, target + "/" + file);
        TSongIndex index;
        index.Title = std::string(words[n % 8]) + " Lied " + std::to_string(n);
        index.Format = "MIDI-Datei";
        index.FileName = "lied" + std::to_string(n) + ".mid";
        index.Date = "2027-01-04";
        index.MelodyChannel = 0;
        index.KeptFile = "import.mid";
        QFile out(target + "/lied.txt");
        out.open(QIODevice::WriteOnly);
        out.write(WriteSongIndex(index));
        ids.push_back(id);
    }
    return ids;
}

} // namespace tirilo
