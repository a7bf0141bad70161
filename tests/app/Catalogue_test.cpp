// The songbook's content tables: the catalogue against the resources and the
// contents page's layout, and the help and about panels' lines against the
// size of the panel they are drawn in.
#include "library/Catalogue.h"
#include "app/PanelTexts.h"
#include "base/Resources.h"
#include "media/Fonts.h"

#include <QFontMetrics>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tirilo {

namespace {

TEST(Catalogue, EighteenSongsWithoutSevenEachWithItsPictures)
{
    std::set<int> numbers;
    for (const TCatalogueEntry& entry : Catalogue) {
        SCOPED_TRACE(entry.Number);
        numbers.insert(entry.Number);
        EXPECT_EQ(FindCatalogueEntry(entry.Number), &entry);
        EXPECT_TRUE(HasResource(SongPictureName(entry.Number)));
        EXPECT_TRUE(HasResource(SongPreviewName(entry.Number)));
    }
    EXPECT_EQ(numbers.size(), 18u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 19);
    EXPECT_EQ(numbers.count(7), 0u);
    EXPECT_EQ(FindCatalogueEntry(7), nullptr);
    EXPECT_EQ(FindCatalogueEntry(107), nullptr);
    EXPECT_EQ(SongPictureName(19), "19Bild");
    EXPECT_EQ(SongMelodyName(3), "3Sound");
    EXPECT_EQ(SongPreviewName(19), "119Bild");
}

TEST(Catalogue, CaptionsKeepTheirSpacesAndUmlauts)
{
    EXPECT_EQ(FindCatalogueEntry(1)->Caption, "Alle meine Entchen ");
    EXPECT_EQ(FindCatalogueEntry(8)->Caption, "Es tanzt ein Bi-ba Butzemann ");
    EXPECT_EQ(FindCatalogueEntry(19)->Caption, " Weißt du, wieviel Sternlein stehen");
    EXPECT_EQ(FindCatalogueEntry(4)->Caption, "Br\xC3\xBC"
                                              "derchen komm tanz mit mir"); // UTF-8
}

// The titles stand in columns centred on fixed lines, 27 pixels apart.
TEST(Catalogue, TitleBoxesAreCentredInTheirColumns)
{
    for (const TCatalogueEntry& entry : Catalogue) {
        SCOPED_TRACE(entry.Number);
        const int centre = entry.Left + entry.Width / 2;
        if (entry.Number <= 12)
            EXPECT_EQ(centre, 195);
        else if (entry.Number <= 15)
            EXPECT_EQ(centre, 193);
        else if (entry.Number == 16 || entry.Number == 19)
            EXPECT_EQ(centre, 597);
        else
            EXPECT_EQ(centre, 598);
        const int row = entry.Number < 7 ? entry.Number - 1 : entry.Number - 2;
        if (entry.Number <= 15) {
            EXPECT_EQ(entry.Top, 46 + 27 * row);
        }
    }
}

QFont FontOf(const TPanelLine& line)
{
    return SongbookFont(line.FontHeight, line.Bold);
}

// Every line is readable in full: it ends inside the 250-pixel panel, a line
// in a fixed box fits its box, and no two lines overlap.
TEST(PanelTexts, EveryLineFitsThePanel)
{
    RegisterSongbookFonts();
    const TAboutAddresses both{"https://www.tirilo-liederbuch.test/", "hallo@tirilo-liederbuch.test", ""};
    const TAboutAddresses readme{"", "", "file:///usr/share/doc/tirilo/README.md"};
    for (const auto& lines : {HelpPanelLines(), AboutPanelLines(), AboutPanelLines(both), AboutPanelLines(readme)}) {
        int previousBottom = 0;
        for (const TPanelLine& line : lines) {
            SCOPED_TRACE(line.Text);
            const QFontMetrics metrics(FontOf(line));
            const int width = metrics.horizontalAdvance(QString::fromStdString(line.Text));
            EXPECT_LE(line.Left + width, PanelWidth);
            if (line.Width > 0 && line.Role != TPanelRole::DeviceName) {
                EXPECT_LE(width, line.Width);
            }
            EXPECT_GE(line.Top, previousBottom - 2); // lines may touch, not cover each other
            previousBottom = line.Top + metrics.height();
            EXPECT_LE(previousBottom, PanelHeight);
        }
    }
}

TEST(PanelTexts, DucklingCoversNoAboutLine)
{
    RegisterSongbookFonts();
    for (const TPanelLine& line : AboutPanelLines()) {
        SCOPED_TRACE(line.Text);
        const QFontMetrics metrics(FontOf(line));
        const bool besideDuckling = line.Top < AboutDucklingTop + AboutDucklingHeight &&
                                    line.Top + metrics.height() > AboutDucklingTop;
        if (besideDuckling) {
            EXPECT_LE(line.Left + metrics.horizontalAdvance(QString::fromStdString(line.Text)), AboutDucklingLeft);
        }
    }
}

// The about panel's links follow the build's addresses: a web page or else
// the installed README, an e-mail line only with an address; never a line
// without a place to go, and nothing else of the panel changes.
TEST(PanelTexts, AboutLinksFollowTheAddresses)
{
    RegisterSongbookFonts();
    const std::string readme = "file:///usr/share/doc/tirilo/README.md";
    struct Case {
        TAboutAddresses addresses;
        std::vector<std::pair<TPanelRole, std::string>> links; // role, text, top to bottom
        int homepageTop;
    };
    const Case cases[] = {
        {{"https://www.tirilo.test/", "hallo@tirilo.test", readme},
         {{TPanelRole::HomepageLink, "Homepage: www.tirilo.test/"}, {TPanelRole::EmailLink, "Email: hallo@tirilo.test"}},
         117},
        {{"https://www.tirilo.test/", "", ""}, {{TPanelRole::HomepageLink, "Homepage: www.tirilo.test/"}}, 125},
        {{"", "", readme}, {{TPanelRole::HomepageLink, "Anleitung: README"}}, 125},
        {{"", "hallo@tirilo.test", readme},
         {{TPanelRole::HomepageLink, "Anleitung: README"}, {TPanelRole::EmailLink, "Email: hallo@tirilo.test"}},
         117},
        {{"", "", ""}, {}, 0},
    };
    const std::vector<TPanelLine> full = AboutPanelLines(cases[0].addresses);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addresses.Homepage + " | " + c.addresses.Email + " | " + c.addresses.Documentation);
        std::vector<std::pair<TPanelRole, std::string>> links;
        std::vector<std::string> texts;
        for (const TPanelLine& line : AboutPanelLines(c.addresses)) {
            if (line.Role == TPanelRole::Text) {
                texts.push_back(line.Text);
                continue;
            }
            links.emplace_back(line.Role, line.Text);
            if (line.Role == TPanelRole::HomepageLink) {
                EXPECT_EQ(line.Top, c.homepageTop);
            }
        }
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(texts.size(), full.size() - 2);
        for (const std::string& text : texts)
            EXPECT_EQ(text.find("Muster"), std::string::npos) << text;
    }
}

TEST(PanelTexts, DeviceLine)
{
    int deviceLines = 0;
    for (const TPanelLine& line : HelpPanelLines())
        if (line.Role == TPanelRole::DeviceName) {
            ++deviceLines;
            EXPECT_TRUE(line.Text.empty());
            EXPECT_EQ(line.Color, clHighlight);
        }
    EXPECT_EQ(deviceLines, 1);
    EXPECT_EQ(HelpDeviceCaption("FluidSynth"), "' FluidSynth '");
}

} // namespace

} // namespace tirilo
