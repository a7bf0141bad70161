#include "media/Fonts.h"

#include "support/CoreApplication.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace tirilo {

namespace {
// Font lookups need a GUI application; one per test program.
class SongbookFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }
    void SetUp() override
    {
        family = RegisterSongbookFonts();
        ASSERT_EQ(family, SongbookFace) << "FreeSans is not installed (Debian package fonts-freefont-ttf)";
    }
    QString family;
};

// What RegisterSongbookFonts printed into a temporary file.
std::string Printed(std::FILE* f)
{
    std::string text(512, '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    return text;
}

TEST_F(SongbookFontTest, MsSansSerifResolvesToTheInstalledFace)
{
    EXPECT_EQ(QFontInfo(QFont("MS Sans Serif")).family(), family);
    // Registering twice (a second window, a test) keeps the mapping and tells nothing.
    std::FILE* notices = std::tmpfile();
    ASSERT_TRUE(notices);
    EXPECT_EQ(RegisterSongbookFonts(SongbookFace, notices), family);
    EXPECT_EQ(Printed(notices), "");
    std::fclose(notices);
    EXPECT_EQ(QFontInfo(QFont("MS Sans Serif")).family(), family);
}

TEST_F(SongbookFontTest, HeightsOfThePagesArePixelSizes)
{
    for (int height : {-11, -13, -16, -24}) {
        SCOPED_TRACE(height);
        const QFontInfo info(SongbookFont(height));
        EXPECT_EQ(info.family(), family);
        EXPECT_EQ(info.pixelSize(), -height);
        EXPECT_FALSE(info.bold());
    }
    const QFontInfo bold(SongbookFont(-13, true));
    EXPECT_EQ(bold.family(), family);
    EXPECT_TRUE(bold.bold());
    // Bold comes from the installed bold face, not from smearing the regular one.
    EXPECT_GT(QFontMetrics(SongbookFont(-16, true)).horizontalAdvance("Hilfe"),
              QFontMetrics(SongbookFont(-16)).horizontalAdvance("Hilfe"));
}

// A missing face: one line on the terminal naming it and its package, and
// the texts in a face that is there, at their sizes.
TEST_F(SongbookFontTest, AMissingFaceIsToldOnceAndTheDesktopsFaceTakesItsPlace)
{
    std::FILE* notices = std::tmpfile();
    ASSERT_TRUE(notices);
    const QString fallback = RegisterSongbookFonts("Tirilo No Such Face", notices);
    const std::string printed = Printed(notices);
    std::fclose(notices);
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_NE(fallback, "Tirilo No Such Face");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("Tirilo No Such Face"), std::string::npos) << printed;
    EXPECT_NE(printed.find("fonts-freefont-ttf"), std::string::npos) << printed;
    const QFontInfo info(SongbookFont(-24));
    EXPECT_TRUE(QFontDatabase::families().contains(info.family())) << info.family().toStdString();
    EXPECT_EQ(info.pixelSize(), 24);
    EXPECT_GT(QFontMetrics(SongbookFont(-24)).horizontalAdvance("Alle meine Entchen"), 100);
}
} // namespace

} // namespace tirilo
