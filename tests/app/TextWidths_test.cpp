// Every text of the songbook fits its box in the installed face (FreeSans of
// Debian's fonts-freefont-ttf, as the program finds it): each lyric
// line of each compiled melody in the lyrics rows, each title (also in bold,
// as it turns under the pointer) in its title box, each panel line in its
// panel. Widths count the trailing space, as the rows are centred by it.
#include "library/Catalogue.h"
#include "app/PanelTexts.h"
#include "base/Cp1252.h"
#include "media/Fonts.h"
#include "singalong/LyricsDisplay.h"

#include "support/CollectLyricLines.h"

#include <QFontMetrics>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace tirilo {

namespace {

// The widths are those of the face the program uses, so a missing face fails.
#define ASSERT_SONGBOOK_FACE()                                                                                    \
    ASSERT_EQ(RegisterSongbookFonts(), SongbookFace) << "FreeSans is not installed (Debian package fonts-freefont-ttf)"

TEST(TextWidths, EveryLyricLineOfEveryMelodyFitsTheRows)
{
    ASSERT_SONGBOOK_FACE();
    const QFontMetrics metrics(LyricsFont());
    const std::regex melodyName("([0-9]+)SOUND");
    int melodies = 0, lines = 0, widest = 0;
    std::string widestLine;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TIRILO_SOURCE_DIR) + "/resources/compiled")) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, match, melodyName))
            continue;
        ++melodies;
        for (const std::string& line : CollectLyricLines(entry.path().string(), std::stoi(match[1]))) {
            const int width = metrics.horizontalAdvance(QString::fromStdString(Cp1252ToUtf8(line)));
            EXPECT_LE(width, TLyricsDisplay::BoxWidth) << name << ": \"" << Cp1252ToUtf8(line) << '"';
            ++lines;
            if (width > widest) {
                widest = width;
                widestLine = Cp1252ToUtf8(line);
            }
        }
    }
    EXPECT_GE(melodies, 18);
    std::printf("%d lyric lines of %d melodies; widest %d px: \"%s\"\n", lines, melodies, widest, widestLine.c_str());
}

TEST(TextWidths, EveryTitleFitsItsBoxAlsoInBold)
{
    ASSERT_SONGBOOK_FACE();
    int widest = 0;
    for (const TCatalogueEntry& entry : Catalogue) {
        for (bool bold : {false, true}) {
            const QString caption = QString::fromUtf8(entry.Caption.data(), static_cast<int>(entry.Caption.size()));
            const int width = QFontMetrics(SongbookFont(TitleFontHeight, bold)).horizontalAdvance(caption);
            EXPECT_LE(width, entry.Width) << entry.Caption << (bold ? " (bold)" : "");
            if (bold)
                widest = std::max(widest, width);
        }
    }
    std::printf("widest bold title %d px\n", widest);
}

// The two links turn bold under the pointer: their bold text stays in their box.
TEST(TextWidths, EveryPanelLineFitsThePanelAlsoTheLinksInBold)
{
    ASSERT_SONGBOOK_FACE();
    const TAboutAddresses web{"https://www.tirilo.test/", "hallo@tirilo.test", ""};
    const TAboutAddresses readme{"", "", "file:///usr/share/doc/tirilo/README.md"};
    for (const auto& lines : {HelpPanelLines(), AboutPanelLines(web), AboutPanelLines(readme)}) {
        for (const TPanelLine& line : lines) {
            const bool link = line.Role == TPanelRole::HomepageLink || line.Role == TPanelRole::EmailLink;
            for (bool bold : {line.Bold, link}) {
                const int width = QFontMetrics(SongbookFont(line.FontHeight, bold))
                                      .horizontalAdvance(QString::fromStdString(line.Text));
                EXPECT_LE(line.Left + width, PanelWidth) << line.Text;
                if (line.Width > 0 && line.Role != TPanelRole::DeviceName) {
                    EXPECT_LE(width, line.Width) << line.Text << (bold ? " (bold)" : "");
                }
            }
        }
    }
}

} // namespace

} // namespace tirilo
