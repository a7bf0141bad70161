/*
 * Keeps song lists as text values under one key of the settings store and converts them to and
 * from that text. Each change loads the whole root, alters one value and writes the root back, so
 * the other values, damaged lists among them, are carried along as loaded. Save refuses beforehand
 * what Parse would reject later, so that a stored list can be read again. ResolveList works apart
 * from the store and splits a list by a test the caller supplies.
 */
#include "SongLists.h"

#include <algorithm>
#include <sstream>

namespace tirilo {

namespace {

constexpr TRegRoot Root = TRegRoot::LocalMachine;
constexpr const char* ListsKey = "Software\\Fennek\\Singkreise";
// First line of a list's text: the format and what follows a song's pause.
constexpr const char* HeaderStarts = "singkreis 1 selbst";
constexpr const char* HeaderWaits = "singkreis 1 warten";

// The length counts bytes, so an umlaut in UTF-8 takes two of them. The cast matters where char is
// signed: bytes from 0x80 up would be negative there and be refused as control characters.
bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > TSongLists::MaxNameBytes)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A tab parts id from title and a line feed parts the songs, so either one inside a field would
// change what Parse reads back.
bool ValidField(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
}

} // namespace

TSongLists::TSongLists(ISettingsStore& store) : store_(store) {}

// Puts the line feed before each song, so the text of an empty list is the header alone and no
// text ends in an added line feed.
std::string TSongLists::Format(const TSongList& list)
{
    std::string text = list.WaitsForNext ? HeaderWaits : HeaderStarts;
    for (const TListSong& song : list.Songs)
        text += "\n" + song.Id + "\t" + song.Title;
    return text;
}

// Clears the list first and fills it line by line, so after a false return it may hold some of the
// songs and should be discarded, as Read does.
bool TSongLists::Parse(const std::string& name, const std::string& text, TSongList& list)
{
    list = TSongList{name, {}, false};
    if (!ValidName(name))
        return false;
    std::istringstream lines(text);
    std::string line;
    // An empty text leaves the line empty, which matches neither header and so counts as damaged.
    std::getline(lines, line);
    if (line == HeaderWaits)
        list.WaitsForNext = true;
    else if (line != HeaderStarts)
        return false;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        // A blank line has no tab, and a tab at 0 means an empty id. A song beyond MaxSongs fails
        // the whole list instead of being cut off silently. An empty title is accepted.
        if (tab == std::string::npos || tab == 0 || list.Songs.size() == MaxSongs)
            return false;
        list.Songs.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return true;
}

TSongListsRead TSongLists::Read() const
{
    TSongListsRead read;
    TRegRootContent content;
    std::string error;
    if (!store_.Load(Root, content, error)) {
        read.Notices.push_back("Die Singkreise können nicht gelesen werden: " + error);
        return read;
    }
    // A key that does not exist yet simply means no lists, so no notice is given.
    auto key = content.find(NormaliseKeyPath(ListsKey));
    if (key == content.end())
        return read;
    for (const auto& [name, value] : key->second) {
        TSongList list;
        if (value.Type != TRegDataType::String || !Parse(name, value.Text, list)) {
            read.Notices.push_back("Der Singkreis „" + name + "“ ist beschädigt und wird übersprungen.");
            continue;
        }
        read.Lists.push_back(std::move(list));
    }
    return read;
}

std::string TSongLists::Save(const TSongList& list)
{
    if (!ValidName(list.Name))
        return "Ein Singkreis braucht einen Namen mit höchstens " + std::to_string(MaxNameBytes) + " Zeichen.";
    if (list.Songs.size() > MaxSongs)
        return "Ein Singkreis hat höchstens " + std::to_string(MaxSongs) + " Lieder.";
    for (const TListSong& song : list.Songs)
        if (song.Id.empty() || !ValidField(song.Id) || !ValidField(song.Title))
            return "Das Lied „" + song.Title + "“ kann nicht in den Singkreis aufgenommen werden.";
    TRegRootContent content;
    std::string error;
    if (!store_.Load(Root, content, error))
        return "Die Singkreise können nicht gespeichert werden: " + error;
    if (!store_.Writable(Root))
        return std::string("Die Singkreise können nicht gespeichert werden: kein Schreibrecht für ") + RegRootName(Root);
    // Creates the key's entry when the first list is saved.
    TRegKeyValues& values = content[NormaliseKeyPath(ListsKey)];
    // The name keeps the spelling given now, also where it replaces a list
    // written otherwise.
    values.erase(list.Name);
    values[list.Name] = TRegValue{TRegDataType::String, Format(list), 0};
    if (!store_.Save(Root, content, error))
        return "Die Singkreise können nicht gespeichert werden: " + error;
    return {};
}

std::string TSongLists::Remove(const std::string& name)
{
    TRegRootContent content;
    std::string error;
    if (!store_.Load(Root, content, error))
        return "Die Singkreise können nicht gespeichert werden: " + error;
    auto key = content.find(NormaliseKeyPath(ListsKey));
    // The count of erased values tells whether the name existed; an unknown one returns here
    // before anything is written.
    if (key == content.end() || key->second.erase(name) == 0)
        return "Einen Singkreis „" + name + "“ gibt es nicht.";
    if (!store_.Writable(Root) || !store_.Save(Root, content, error))
        return "Die Singkreise können nicht gespeichert werden: " + error;
    return {};
}

TResolvedList ResolveList(const TSongList& list, const std::function<bool(const std::string& id)>& exists)
{
    TResolvedList resolved;
    for (const TListSong& song : list.Songs) {
        // The id alone decides; the title kept in the list serves to name a song that is gone.
        if (exists(song.Id))
            resolved.Playable.push_back(song);
        else
            resolved.Notices.push_back("„" + song.Title + "“ ist nicht mehr in der Liederbibliothek.");
    }
    return resolved;
}

} // namespace tirilo
