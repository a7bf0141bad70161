#pragma once
// Doubles for adding songs: an importer that takes files by their ending and
// answers with a song set up by the test (or refuses with its message), and
// the own book kept in memory, every call noted. Header only; builds where
// tirilo_app is linked.
#include "app/SongAdding.h"
#include "base/Errors.h"

#include <map>
#include <string>
#include <vector>

namespace tirilo {

class TFakeImporter : public ISongImporter {
public:
    explicit TFakeImporter(std::string ending = ".mid") : ending_(std::move(ending)) {}
    bool Accepts(std::string_view fileName, std::span<const std::uint8_t>) const override
    {
        return fileName.size() >= ending_.size() && fileName.substr(fileName.size() - ending_.size()) == ending_;
    }
    TImportedSong Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const override
    {
        ++imports;
        if (!refusal.empty())
            throw EImportError(refusal);
        TImportedSong result = song;
        result.Melody.assign(bytes.begin(), bytes.end());
        return result;
    }
    TImportedSong song{.Title = "Ein Lied", .FirstLines = {"Ein klei nes Lied "}, .Format = "MIDI-Datei"};
    std::string refusal; // not empty: Import raises it
    mutable int imports = 0;

private:
    std::string ending_;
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
    std::string Add(const TNewOwnSong& song) override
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
    void SetPicture(const std::string& id, const QByteArray& picture) override
    {
        if (!failure.empty())
            throw EInOutError(failure);
        songs.at(id).Picture = picture;
    }
    void Remove(const std::string& id) override
    {
        if (!failure.empty())
            throw EInOutError(failure);
        trash.push_back(id);
        songs.erase(id);
    }
    std::map<std::string, TNewOwnSong> songs;
    std::vector<std::string> trash;
    std::string failure; // not empty: every change raises it and changes nothing
    int made = 0;
};

} // namespace tirilo
