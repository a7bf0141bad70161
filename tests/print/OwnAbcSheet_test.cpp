// An own song from ABC on its sheet: the tune it was taken as, of a file
// that holds several, read as written; a file without notation has none.
#include "print/OwnSheets.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tirilo {
namespace {

TEST(OwnAbcSheet, TheTuneTheSongWasTakenAs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("abc2midi")).isEmpty())
        GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
    const QByteArray abc = "X:1\nT:Eins\nM:2/4\nL:1/4\nK:C\n\"C\"C D | E2 |]\nw: la la lu\n\n"
                           "X:7\nT:Sieben\nM:3/4\nL:1/4\nK:F\n\"F\"F A c | \"C7\"G3 |]\nw: so sing ich\nW: 2. Noch einmal.\n";
    struct {
        int tune;
        const char* title;
        int measures;
        int textVerses;
    } cases[] = {{0, "Eins", 2, 0}, {1, "Eins", 2, 0}, {7, "Sieben", 2, 1}};
    for (const auto& c : cases) {
        const std::optional<TNotatedSong> song = KeptNotation(abc, "lieder.abc", c.tune);
        ASSERT_TRUE(song) << c.tune;
        EXPECT_EQ(song->Title, c.title);
        EXPECT_EQ(static_cast<int>(song->Measures.size()), c.measures) << c.tune;
        EXPECT_EQ(static_cast<int>(song->TextVerses.size()), c.textVerses) << c.tune;
        EXPECT_EQ(song->Verses, 1);
    }
    // By its first bytes too, whatever its name.
    EXPECT_TRUE(KeptNotation(abc, "import", 7));
    EXPECT_FALSE(KeptNotation("MThd\0\0\0\6", "import.mid"));
}

} // namespace
} // namespace tirilo
