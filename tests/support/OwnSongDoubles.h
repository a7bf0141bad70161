#pragma once
// Doubles for adding songs: an importer that takes MIDI and karaoke files by
// their ending and answers with a song set up by the test (or refuses with
// its message), as an importer table of one row, and the own book kept in
// memory, every call noted. Header only; builds where tirilo_app is linked.
#include "app/SongAdding.h"
#include "base/Errors.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tirilo {

inline const TImportFormat FakeMidiFormat{"MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)", {".mid", ".midi", ".kar"}};

class TFakeImporter : public ISongImporter {
public:
    bool Accepts(std::string_view fileName, std::span<const std::uint8_t>) const override
    {
        return HasEnding(fileName, FakeMidiFormat.Endings);
    }
    TImportedSong Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const override
    {
        ++imports;
        if (!refusal.empty())
            throw EImportError(refusal);
        TImportedSong result = song;
        if (result.Melody.empty()) // the file's bytes stand for its melody
            result.Melody.assign(bytes.begin(), bytes.end());
        return result;
    }
    // A file of several songs: each the set-up song under the tune's title
    // and number, its first line naming it; `refusedTune` raises.
    std::vector<TFileTune> Tunes(std::span<const std::uint8_t>) const override { return tunes; }
    TImportedSong ImportTune(std::span<const std::uint8_t> bytes, std::string_view fileName, int number) const override
    {
        if (number == refusedTune)
            throw EImportError("„" + std::string(fileName) + "“ lässt sich nicht lesen: das Lied Nr. " +
                               std::to_string(number) + " ist beschädigt.");
        TImportedSong result = Import(bytes, fileName);
        for (const TFileTune& tune : tunes)
            if (tune.Number == number) {
                result.Title = tune.Title;
                result.FirstLines = {"Das Lied Nummer " + std::to_string(number)};
            }
        result.Tune = number;
        return result;
    }
    TImportedSong song{.Title = "Ein Lied", .Melody = {}, .MelodyChannel = -1, .FirstLines = {"Ein kleines Lied"},
                       .Notices = {}, .Format = "MIDI-Datei"};
    std::string refusal; // not empty: Import raises it
    std::vector<TFileTune> tunes;
    int refusedTune = -1;
    mutable int imports = 0;
};

// The table of one fake importer, and the importer to set up.
struct TFakeImporters {
    std::vector<TImporter> Table;
    TFakeImporter* Importer;
    TFakeImporters()
    {
        auto importer = std::make_unique<TFakeImporter>();
        Importer = importer.get();
        Table.push_back({FakeMidiFormat, std::move(importer)});
    }
};

class TMemoryOwnSongs : public IOwnSongs {
public:
    std::vector<TBookTitle> Titles() const override
    {
        std::vector<TBookTitle> titles;
        for (const auto& [id, song] : songs)
            titles.push_back({id, song.Title});
        return titles;
    }
    std::string Add(const TNewSong& song) override
    {
        if (!failure.empty())
            throw EInOutError(failure);
        const std::string id = "lied-" + std::to_string(++made);
        songs[id] = song;
        return id;
    }
    void Rename(const std::string& id, const std::string& title) override
    {
        if (!failure.empty())
            throw EInOutError(failure);
        songs.at(id).Title = title;
    }
    void SetPicture(const std::string& id, const QByteArray& picture, const std::string&) override
    {
        if (!failure.empty())
            throw EInOutError(failure);
        songs.at(id).Picture = picture;
    }
    TRemoval Remove(const std::string& id) override
    {
        if (!failure.empty())
            return {false, failure};
        trash.push_back(id);
        const std::string title = songs.at(id).Title;
        songs.erase(id);
        return {true, "„" + title + "“ wurde in den Papierkorb gelegt."};
    }
    std::map<std::string, TNewSong> songs;
    std::vector<std::string> trash;
    std::string failure; // not empty: every change raises it and changes nothing
    int made = 0;
};

} // namespace tirilo
