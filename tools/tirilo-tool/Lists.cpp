// list: the song lists (Singkreise) kept in the settings store; the songs
// of a list for singalong --list, play --list and sheet --list.
#include "Commands.h"

#include "library/Library.h"
#include "lists/SongLists.h"
#include "settings/SettingsFile.h"

#include <cstdio>

namespace tirilo {

namespace {

// Prints, saves and loads named song lists from the default settings folder. CmdList prints them
// all when it gets no words, or saves one from a name and song ids; ChooseList finds one by name
// and reads its songs' melodies for a command that needs them. Notices go to stderr, which keeps
// them out of the printed lists.
bool SameName(const std::string& a, const std::string& b)
{
    // Two names are the same when neither sorts before the other.
    return !TRegNameLess()(a, b) && !TRegNameLess()(b, a);
}

} // namespace

int CmdList(const TArgs& args)
{
    TFileSettingsStore store(DefaultSettingsDir());
    TSongLists lists(store);
    if (args.files.empty()) {
        const TSongListsRead read = lists.Read();
        for (const std::string& notice : read.Notices)
            std::fprintf(stderr, "tirilo-tool: %s\n", notice.c_str());
        for (const TSongList& list : read.Lists) {
            std::printf("%s%s\n", list.Name.c_str(), list.WaitsForNext ? " (wartet nach jeder Pause)" : "");
            for (const TListSong& song : list.Songs)
                std::printf("  %s  %s\n", song.Id.c_str(), song.Title.c_str());
        }
        return 0;
    }
    // A name alone is no request to show that list: it ends with exit code 2 before anything is
    // saved.
    if (args.files.size() < 2) {
        std::fprintf(stderr, "tirilo-tool: list NAME braucht mindestens ein Lied\n");
        return 2;
    }
    TSongList list{args.files.front(), {}, args.Has("--wait")};
    TLibrary library(TLibrary::DefaultFolder());
    // Word 0 is the name, so the ids start at 1. An unknown id returns before Save, and an id
    // given twice is added twice.
    for (std::size_t i = 1; i < args.files.size(); ++i) {
        const TSong* song = library.Find(TSongId(args.files[i]));
        if (!song)
            return Fail("tirilo-tool: Ein Lied " + args.files[i] + " gibt es nicht (tirilo-tool library zeigt alle)");
        list.Songs.push_back({song->Id.Text(), song->Title});
    }
    // Save reports a problem as text; an empty text means success.
    if (const std::string problem = lists.Save(list); !problem.empty())
        return Fail("tirilo-tool: " + problem);
    std::printf("Singkreis „%s“ mit %zu %s gespeichert.\n", list.Name.c_str(), list.Songs.size(),
                list.Songs.size() == 1 ? "Lied" : "Liedern");
    return 0;
}

int ChooseList(const std::string& name, TSongList& list, std::vector<TToolSong>& songs)
{
    TFileSettingsStore store(DefaultSettingsDir());
    const TSongListsRead read = TSongLists(store).Read();
    for (const std::string& notice : read.Notices)
        std::fprintf(stderr, "tirilo-tool: %s\n", notice.c_str());
    // Points into read.Lists, so it is valid only while read lives; the list is copied out below.
    // With several matches the last one counts.
    const TSongList* found = nullptr;
    for (const TSongList& candidate : read.Lists)
        if (SameName(candidate.Name, name))
            found = &candidate;
    if (!found)
        return Fail("tirilo-tool: Einen Singkreis „" + name + "“ gibt es nicht (tirilo-tool list zeigt alle)");
    list = *found;
    TLibrary library(TLibrary::DefaultFolder());
    const TResolvedList resolved = ResolveList(list, [&](const std::string& id) { return library.Find(TSongId(id)); });
    for (const std::string& notice : resolved.Notices)
        std::fprintf(stderr, "tirilo-tool: %s\n", notice.c_str());
    for (const TListSong& entry : resolved.Playable) {
        // Dereferenced without a check: this relies on Playable naming only songs that the same
        // library has just found.
        const TSong& song = *library.Find(TSongId(entry.Id));
        TToolSong chosen{song, {}, song.Title};
        try {
            chosen.Melody = song.Melody();
        } catch (const std::exception& e) {
            // One unreadable melody ends the whole command, though songs may already hold the
            // earlier ones; callers use it only after a return of 0.
            return Fail("tirilo-tool: " + song.Title + ": " + e.what());
        }
        songs.push_back(std::move(chosen));
    }
    if (songs.empty())
        return Fail("tirilo-tool: Im Singkreis „" + list.Name + "“ ist kein Lied, das sich singen lässt");
    return 0;
}

} // namespace tirilo
