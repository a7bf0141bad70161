/*
 * Checks that named song lists survive being saved to a settings store and read back, and that
 * damage or failure is reported without loss of other lists. Save and Remove return an empty text
 * on success and a message otherwise; Read returns the usable lists together with notices. The
 * store is kept in memory, so the tests can plant bad values, count saves and make it fail. The
 * last test needs no store and filters a list by known ids.
 */
#include "lists/SongLists.h"

#include "support/SettingsMemory.h"

#include <gtest/gtest.h>

namespace tirilo {
namespace {

const std::string ListsKey = "Software\\Fennek\\Singkreise";

TSongList Morgenkreis()
{
    return {"Morgenkreis", {{"1", "Alle meine Entchen "}, {"m-fruehling", "Im Märzen der Bauer"}, {"16", "Laterne, Laterne"}}, false};
}

TEST(SongLists, AListIsReadBackAsItWasSavedAndReplacedByName)
{
    TMemorySettingsStore store;
    TSongLists lists(store);
    ASSERT_EQ(lists.Save(Morgenkreis()), "");
    TSongList martin{"Martinsfest", {{"16", "Laterne, Laterne"}}, true};
    ASSERT_EQ(lists.Save(martin), "");

    // A second TSongLists on the same store shows that the lists come from the store and not from
    // the object that saved them. Martinsfest was saved last but is read first.
    TSongListsRead read = TSongLists(store).Read();
    ASSERT_EQ(read.Lists.size(), 2u);
    EXPECT_EQ(read.Lists[0], martin);
    EXPECT_EQ(read.Lists[1], Morgenkreis());
    EXPECT_TRUE(read.Notices.empty());

    // Another spelling of the name replaces the list and keeps the new spelling.
    TSongList again{"MORGENKREIS", {{"2", "Auf unsrer Wiese gehet was"}}, false};
    ASSERT_EQ(lists.Save(again), "");
    read = lists.Read();
    ASSERT_EQ(read.Lists.size(), 2u);
    EXPECT_EQ(read.Lists[1], again);

    EXPECT_EQ(lists.Remove("martinsfest"), "");
    EXPECT_EQ(lists.Read().Lists.size(), 1u);
    EXPECT_EQ(lists.Remove("Martinsfest"), "Einen Singkreis „Martinsfest“ gibt es nicht.");
}

TEST(SongLists, ADamagedListIsSkippedWithANoticeAndTheOthersStay)
{
    struct Case {
        const char* what;
        TRegValue value;
    };
    // A stored list is one text: a first line, then a line per song with id and title parted by a
    // tab. Each case breaks one of these rules or the value's type.
    const Case cases[] = {
        {"unknown first line", {TRegDataType::String, "singkreis 9 selbst\n1\tAlle meine Entchen ", 0}},
        {"a song without its title", {TRegDataType::String, "singkreis 1 selbst\n1", 0}},
        {"a song without its id", {TRegDataType::String, "singkreis 1 selbst\n\tAlle meine Entchen ", 0}},
        {"not a text", {TRegDataType::Integer, "", 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemorySettingsStore store;
        TSongLists lists(store);
        ASSERT_EQ(lists.Save(Morgenkreis()), "");
        store.Put(TRegRoot::LocalMachine, ListsKey, "Kaputt", c.value);
        TSongListsRead read = lists.Read();
        ASSERT_EQ(read.Lists.size(), 1u);
        EXPECT_EQ(read.Lists[0], Morgenkreis());
        ASSERT_EQ(read.Notices.size(), 1u);
        EXPECT_EQ(read.Notices[0], "Der Singkreis „Kaputt“ ist beschädigt und wird übersprungen.");
        // Saving another list leaves the damaged one as it was.
        ASSERT_EQ(lists.Save({"Abend", {{"17", "Schlaf Kindchen schlaf"}}, false}), "");
        EXPECT_EQ(*store.Value(TRegRoot::LocalMachine, ListsKey, "Kaputt"), c.value);
    }
}

TEST(SongLists, WhatCannotBeStoredIsRefusedAndTheStoreIsUntouched)
{
    TMemorySettingsStore store;
    TSongLists lists(store);
    EXPECT_NE(lists.Save({"", {{"1", "x"}}, false}), "");
    EXPECT_NE(lists.Save({std::string(61, 'a'), {{"1", "x"}}, false}), "");
    EXPECT_NE(lists.Save({"Zeilen\numbruch", {{"1", "x"}}, false}), "");
    // A tab parts id and title in the stored text, so an id containing one could not be read back
    // as saved.
    EXPECT_NE(lists.Save({"Morgenkreis", {{"1\t2", "x"}}, false}), "");
    EXPECT_NE(lists.Save({"Morgenkreis", std::vector<TListSong>(201, {"1", "x"}), false}), "");
    EXPECT_EQ(store.Saves, 0);

    store.FailSave = true;
    EXPECT_NE(lists.Save(Morgenkreis()), "");
    // Cleared so that the next refusal can come only from the failed load: Save needs the store to
    // be readable as well as writable.
    store.FailSave = false;
    store.FailLoad = true;
    EXPECT_NE(lists.Save(Morgenkreis()), "");
    TSongListsRead read = lists.Read();
    EXPECT_TRUE(read.Lists.empty());
    EXPECT_EQ(read.Notices.size(), 1u);
}

TEST(SongLists, ASongGoneFromTheLibraryIsNamedAndTheRestPlays)
{
    // The predicate stands in for the library. The notice can still name the missing song, because
    // the list carries the title beside the id.
    const TResolvedList resolved = ResolveList(Morgenkreis(), [](const std::string& id) { return id != "m-fruehling"; });
    ASSERT_EQ(resolved.Playable.size(), 2u);
    EXPECT_EQ(resolved.Playable[0].Id, "1");
    EXPECT_EQ(resolved.Playable[1].Id, "16");
    ASSERT_EQ(resolved.Notices.size(), 1u);
    EXPECT_EQ(resolved.Notices[0], "„Im Märzen der Bauer“ ist nicht mehr in der Liederbibliothek.");
}

} // namespace
} // namespace tirilo
