#include "media/Fonts.h"

#include "support/CoreApplication.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace tirilo {

namespace {
// Font lookups need a GUI application; one per test program.
class SongbookFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureGuiApplication();
        family = new QString(RegisterSongbookFonts());
    }
    static inline QString* family = nullptr;
};

TEST_F(SongbookFontTest, MsSansSerifResolvesToTheBundledFace)
{
    EXPECT_EQ(*family, "FreeSans");
    EXPECT_TRUE(QFontDatabase::families().contains(*family));
    EXPECT_EQ(QFontInfo(QFont("MS Sans Serif")).family(), *family);
    // Registering twice (a second window, a test) keeps the mapping.
    EXPECT_EQ(RegisterSongbookFonts(), *family);
    EXPECT_EQ(QFontInfo(QFont("MS Sans Serif")).family(), *family);
}

TEST_F(SongbookFontTest, HeightsOfThePagesArePixelSizes)
{
    for (int height : {-11, -13, -16, -24}) {
        SCOPED_TRACE(height);
        const QFontInfo info(SongbookFont(height));
        EXPECT_EQ(info.family(), *family);
        EXPECT_EQ(info.pixelSize(), -height);
        EXPECT_FALSE(info.bold());
    }
    const QFontInfo bold(SongbookFont(-13, true));
    EXPECT_EQ(bold.family(), *family);
    EXPECT_TRUE(bold.bold());
    // Bold comes from the bundled bold face, not from smearing the regular one.
    EXPECT_GT(QFontMetrics(SongbookFont(-16, true)).horizontalAdvance("Hilfe"),
              QFontMetrics(SongbookFont(-16)).horizontalAdvance("Hilfe"));
}
} // namespace

} // namespace tirilo
