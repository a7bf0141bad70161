#pragma once
// Named song lists ("Morgenkreis", "Martinsfest"): songs of both books by
// their ids, in the order they are sung, remembered in the settings store
// (HKEY_LOCAL_MACHINE "Software\Fennek\Singkreise", one value per list).
// A list keeps each song's title beside its id, so that a song deleted from
// the library can still be named. The store writes atomically and never
// over a damaged file; a damaged list is skipped with a notice and stays
// stored as it is until a list of its name is saved.
#include "settings/Settings.h"

#include <functional>
#include <string>
#include <vector>

namespace tirilo {

struct TListSong {
    std::string Id;    // the song's id in the library
    std::string Title; // UTF-8, as it was when the song was put into the list
    bool operator==(const TListSong&) const = default;
};

struct TSongList {
    std::string Name; // UTF-8, shown as it is; compared without regard to ASCII case
    std::vector<TListSong> Songs;
    // After a song's pause the next song waits for a click or a remote key
    // instead of starting by itself.
    bool WaitsForNext = false;
    bool operator==(const TSongList&) const = default;
};

struct TSongListsRead {
    std::vector<TSongList> Lists; // by name
    // One German sentence per damaged list, or why the settings cannot be read.
    std::vector<std::string> Notices;
};

class TSongLists {
public:
    // A list holds at most this many songs, a name at most this many bytes.
    static constexpr std::size_t MaxSongs = 200;
    static constexpr std::size_t MaxNameBytes = 60;

    explicit TSongLists(ISettingsStore& store);

    TSongListsRead Read() const;
    // Makes or replaces the list of that name. Returns "" or why not (a German sentence).
    std::string Save(const TSongList& list);
    std::string Remove(const std::string& name);

    // The list's text in the store, and back (false for a damaged one).
    static std::string Format(const TSongList& list);
    static bool Parse(const std::string& name, const std::string& text, TSongList& list);

private:
    ISettingsStore& store_;
};

struct TResolvedList {
    std::vector<TListSong> Playable;
    // "„Martinslied“ ist nicht mehr in der Liederbibliothek." per song gone.
    std::vector<std::string> Notices;
};

// The songs of `list` that the library still has, in order, and a notice
// naming each one that it no longer has; the list itself is not changed.
TResolvedList ResolveList(const TSongList& list, const std::function<bool(const std::string& id)>& exists);

} // namespace tirilo
