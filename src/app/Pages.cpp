/*
 * Builds the songbook's pages in two steps: table functions describe every element as a row, and
 * TPages hands those tables to LayOutPage and then looks up the finished controls by name to fill
 * its pointers. The row names are therefore the link between the two halves, and a name changed in
 * a table must change in the lookup too. The cover is laid out in the constructor, the contents
 * page there or later through LayOutContents. The help and about panels come last, because their
 * parent widgets are themselves rows of the contents table. Lied1 and EigeneLieder are only
 * created here and stay empty.
 */
#include "Pages.h"

#include "library/Catalogue.h"
#include "library/Song.h"
#include "app/PanelTexts.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"

#include <QLabel>
#include <QWidget>

namespace tirilo {

namespace {

using K = TElementKind;

// Plain ints, because TPageElement::Align is an int; this first value equals that field's default.
constexpr int AlignLeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr int AlignCentre = Qt::AlignCenter;
constexpr int AlignRightTop = Qt::AlignRight | Qt::AlignTop;

// The page becomes a child of `parent`, which owns it and deletes it.
QWidget* MakePage(QWidget* parent, const char* name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    // A child widget paints its palette's Window colour only with this set; without it the parent
    // would show through and clPage would have no effect.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, ToQColor(clPage));
    page->setPalette(palette);
    page->resize(PageWidth, PageHeight);
    // An explicit hide keeps the page hidden when the form itself is shown.
    page->hide();
    MarkAccessiblePage(page);
    return page;
}

// Used both for the rows in ContentsTable and for the lookups in LayOutContents and Title, so that
// the names agree: 7 gives "Titel7".
std::string TitleName(int number)
{
    return "Titel" + std::to_string(number);
}

// A line of the help or about panel as a row of its table.
TPageElement PanelRow(const std::string& name, const TPanelLine& line)
{
    TPageElement row{.Name = name, .Kind = K::Text, .Left = line.Left, .Top = line.Top, .Width = line.Width,
                     .Height = line.Height};
    row.Text = line.Text;
    row.FontHeight = line.FontHeight;
    row.Bold = line.Bold;
    row.Color = line.Color;
    // A width of 0 means the line has no box of its own, so the box grows with the text. The
    // device line with its width of 241 keeps a fixed box, as do the about panel's links, whose
    // centring needs one.
    row.Box = line.Width > 0 ? TTextBox::Fixed : TTextBox::FollowText;
    row.Align = line.Centered ? AlignCentre : AlignLeftTop;
    return row;
}

} // namespace

// The two buttons sit evenly on the 790 pixel page: 155 pixels are free on the left, and 790 -
// (472 + 162) = 156 on the right.
TPageTable CoverTable(const TPageHandlers& h)
{
    return {
        {.Name = "Titelbild", .Kind = K::Picture, .Left = 3, .Top = 17, .Width = 780, .Height = 470,
         .Picture = "TITELBILD"},
        {.Name = "LiederButton", .Kind = K::MorphButton, .Left = 155, .Top = 506, .Width = 162, .Height = 48,
         .Picture = "LIEDER1", .Picture2 = "LIEDER2", .Hint = "zu den Liedern", .Click = h.Inhaltsverzeichnis,
         .Fill1 = clNone, .Fill2 = clNone},
        {.Name = "beendenButton", .Kind = K::MorphButton, .Left = 472, .Top = 506, .Width = 162, .Height = 48,
         .Picture = "BEENDEN1", .Picture2 = "BEENDEN2", .Hint = "Liedenbuch schliessen", .Click = h.beenden},
    };
}

TPageTable ContentsTable(const TPageHandlers& h)
{
    // Pictures first: they lie behind the labels and the button, the
    // preview in front of its frame; the two panels in front of everything.
    TPageTable table{
        // The open book fills the page's width exactly, so that both halves
        // show whole, rims and corner flowers, and it sits in the middle.
        {.Name = "Image2", .Kind = K::Picture, .Left = 0, .Top = 0, .Width = BookPageWidth, .Height = 470,
         .Picture = "BUCHSEITE"},
        {.Name = "Image3", .Kind = K::Picture, .Left = BookPageWidth, .Top = 0, .Width = BookPageWidth,
         .Height = 470, .Picture = "BUCHSEITE"},
        {.Name = "Image5", .Kind = K::StretchedPicture, .Left = 448, .Top = 24, .Width = 297, .Height = 281,
         .Picture = "RAHMEN"},
        // Starts with the preview of song 1.
        {.Name = "Image4", .Kind = K::Picture, .Left = PreviewLeft, .Top = PreviewTop, .Width = PanelWidth,
         .Height = PanelHeight, .Picture = SongPreviewName(1)},
        {.Name = "Image6", .Kind = K::StretchedPicture, .Left = 32, .Top = 344, .Width = 49, .Height = 81,
         .Picture = "BLUME1"},
        {.Name = "Image7", .Kind = K::StretchedPicture, .Left = 712, .Top = 336, .Width = 49, .Height = 65,
         .Picture = "BLUME2"},
    };
    // All titles share one click handler, so the Tag carries the song number by which the sender
    // can be told apart. The tags from 100 up belong to the other labels of this page.
    for (const TCatalogueEntry& entry : Catalogue)
        table.push_back({.Name = TitleName(entry.Number), .Kind = K::HoverLabel, .Left = entry.Left,
                         .Top = entry.Top, .Width = entry.Width, .Height = TitleHeight, .Click = h.Liedstart,
                         .Text = std::string(entry.Caption), .Tag = entry.Number, .FontHeight = TitleFontHeight,
                         .Align = AlignCentre, .Enter = h.mousedrueber, .Leave = h.mouserunter, .List = SongListName});
    // The way on to the own book, where the own book turns its pages.
    table.push_back({.Name = "MyLabelMeineLieder", .Kind = K::HoverLabel, .Left = 597 - 120, .Top = 504,
                     .Width = 240, .Height = TitleHeight, .Click = h.MeineLieder, .Text = std::string(OwnBookTitle) + " ›",
                     .Tag = MeineLiederTag, .FontHeight = TitleFontHeight, .Align = AlignCentre,
                     .Enter = h.mousedrueber, .Leave = h.mouserunter});
    // The song lists, under the left page as the own book's way under the right.
    table.push_back({.Name = "MyLabelSingkreis", .Kind = K::HoverLabel, .Left = 195 - 120, .Top = 504,
                     .Width = 240, .Height = TitleHeight, .Click = h.Singkreis, .Text = "Singkreis",
                     .Tag = SingkreisTag, .FontHeight = TitleFontHeight, .Align = AlignCentre,
                     .Enter = h.mousedrueber, .Leave = h.mouserunter});
    table.push_back({.Name = "zurueckButtoninhalt", .Kind = K::MorphButton, .Left = 347, .Top = 490, .Width = 95,
                     .Height = 48, .Picture = "ZURUECK1", .Picture2 = "ZURUECK2", .Hint = "Zurück",
                     .Click = h.Deckblattaufrufen});
    // Right-aligned at 777, their boxes following their texts.
    table.push_back({.Name = "MyLabel7", .Kind = K::HoverLabel, .Left = 777, .Top = 480, .Text = "über Tirilo",
                     .Tag = 100, .Box = TTextBox::RightEdge, .Align = AlignRightTop, .Opaque = true,
                     .Enter = h.mousedrueber, .Leave = h.mouserunter});
    // Like MyLabel7 this row sets no Click; only the pointer events are connected here. With no
    // Width given, the right edge is 777 + 0.
    table.push_back({.Name = "MyLabel20", .Kind = K::HoverLabel, .Left = 777, .Top = 496, .Text = "Hilfe",
                     .Tag = 101, .Box = TTextBox::RightEdge, .Align = AlignRightTop, .Opaque = true,
                     .Enter = h.mousedrueber, .Leave = h.mouserunter});
    table.push_back({.Name = "MyLabel21", .Kind = K::HoverLabel, .Left = 777, .Top = 512,
                     .Click = h.Elternaufrufen, .Text = "Für Eltern", .Tag = 103, .Box = TTextBox::RightEdge,
                     .Align = AlignRightTop, .Opaque = true, .Enter = h.mousedrueber, .Leave = h.mouserunter});
    // Each panel covers the preview exactly, leaving none of it showing.
    table.push_back({.Name = "HilfePanel", .Kind = K::Panel, .Left = PreviewLeft, .Top = PreviewTop,
                     .Width = PanelWidth, .Height = PanelHeight, .Hidden = true});
    // Same box as HilfePanel; being the later row, it would lie in front if both were shown.
    table.push_back({.Name = "Hinweis", .Kind = K::Panel, .Left = PreviewLeft, .Top = PreviewTop,
                     .Width = PanelWidth, .Height = PanelHeight, .Hidden = true});
    return table;
}

// Only lines other than the device line advance `n`: the ten lines above it become Hilfe1 to
// Hilfe10, the device line Label11, and the next one Hilfe11.
TPageTable HelpPanelTable()
{
    TPageTable table;
    int n = 0;
    for (const TPanelLine& line : HelpPanelLines())
        table.push_back(PanelRow(line.Role == TPanelRole::DeviceName ? "Label11" : "Hilfe" + std::to_string(++n),
                                 line));
    return table;
}

TPageTable AboutPanelTable(const TPageHandlers& h, const TAboutAddresses& addresses)
{
    // The picture is the first row, so the text lines lie in front of it.
    TPageTable table{{.Name = "Image8", .Kind = K::StretchedPicture, .Left = AboutDucklingLeft,
                      .Top = AboutDucklingTop, .Width = AboutDucklingWidth, .Height = AboutDucklingHeight,
                      .Picture = "ENTCHEN"}};
    int n = 0;
    for (const TPanelLine& line : AboutPanelLines(addresses)) {
        // An empty e-mail address yields no e-mail line and so no row named MyLabelemail; the
        // homepage row likewise depends on there being a homepage or documentation address.
        if (line.Role == TPanelRole::HomepageLink || line.Role == TPanelRole::EmailLink) {
            const bool homepage = line.Role == TPanelRole::HomepageLink;
            TPageElement row = PanelRow(homepage ? "MyLabelhp" : "MyLabelemail", line);
            // PanelRow has made a plain text row; this turns it into a label that reacts to the
            // pointer while keeping its box, font and colour.
            row.Kind = K::HoverLabel;
            // Both links carry the same tag; what tells them apart is the Click handler.
            row.Tag = 102;
            row.Click = homepage ? h.MyLabelhpClick : h.MyLabelemailClick;
            row.Enter = h.mousedrueber;
            row.Leave = h.mouserunter;
            table.push_back(row);
            // Skips the counter below, so the year line is Hinweis7 after the six credit lines,
            // however many links there are.
            continue;
        }
        table.push_back(PanelRow("Hinweis" + std::to_string(++n), line));
    }
    return table;
}

// `hover` and a copy of the handlers are kept for a later LayOutContents, so the tracker, if
// given, must still exist when that runs.
TPages::TPages(QWidget* form, THoverTracker* hover, const TPageHandlers& handlers, bool contentsNow)
    : hover_(hover), handlers_(handlers)
{
    Deckblatt = MakePage(form, "Deckblatt");
    Inhaltpanel = MakePage(form, "Inhaltpanel");
    Lied1 = MakePage(form, "Lied1");
    EigeneLieder = MakePage(form, "EigeneLieder");
    // What a screen reader calls the pages; the song page takes its song's title.
    Deckblatt->setAccessibleName("Titelseite");
    Inhaltpanel->setAccessibleName("Inhalt");
    Lied1->setAccessibleName("Lied");
    EigeneLieder->setAccessibleName(OwnBookTitle);

    LayOutPage(Deckblatt, CoverTable(handlers), hover, Cover);
    Titelbild = Cover.Label("Titelbild");
    LiederButton = Cover.Button("LiederButton");
    beendenButton = Cover.Button("beendenButton");
    // This takes the build's own addresses. A caller with other ones must pass contentsNow as
    // false and call LayOutContents itself, as a second call does nothing.
    if (contentsNow)
        LayOutContents();
}

void TPages::LayOutContents(const TAboutAddresses& addresses)
{
    // A repeated layout would put a second set of controls on the page and append every title to
    // Titles again.
    if (contentsLaidOut_)
        return;
    contentsLaidOut_ = true;
    // Must come before the panels are laid out, since it creates HilfePanel and Hinweis, their
    // parents.
    LayOutPage(Inhaltpanel, ContentsTable(handlers_), hover_, Contents);
    Image4 = Contents.Label("Image4");
    for (const TCatalogueEntry& entry : Catalogue)
        Titles.push_back(Contents.HoverLabel(TitleName(entry.Number)));
    zurueckButtoninhalt = Contents.Button("zurueckButtoninhalt");
    MyLabel7 = Contents.HoverLabel("MyLabel7");
    MyLabel20 = Contents.HoverLabel("MyLabel20");
    HilfePanel = Contents.Widget("HilfePanel");
    Hinweis = Contents.Widget("Hinweis");
    MyLabel21 = Contents.HoverLabel("MyLabel21");
    MyLabelMeineLieder = Contents.HoverLabel("MyLabelMeineLieder");
    MyLabelSingkreis = Contents.HoverLabel("MyLabelSingkreis");
    HilfePanel->setAccessibleName("Hilfe");
    Hinweis->setAccessibleName("über Tirilo");

    // Rows of a panel count from the panel's corner: the heading at 8, 4 appears at 480, 44 on the
    // page.
    LayOutPage(HilfePanel, HelpPanelTable(), hover_, Help);
    Label11 = Help.Label("Label11");
    LayOutPage(Hinweis, AboutPanelTable(handlers_, addresses), hover_, About);
    MyLabelhp = About.HoverLabel("MyLabelhp");
    MyLabelemail = About.HoverLabel("MyLabelemail");
}

// Searches by name rather than by index in Titles, so song numbers need not follow catalogue
// order.
TMyLabel* TPages::Title(int number) const
{
    return Contents.HoverLabel(TitleName(number));
}

// On 1024 x 768 the pages start at (1024 - 790) / 2 = 117 and (768 - 570) / 2 = 99; a width of 640
// gives -75, cutting both sides equally. The position counts from the form's corner, so the pages
// are centred on the screen only if the form fills it.
void TPages::Place(int screenWidth, int screenHeight)
{
    for (QWidget* page : {Deckblatt, Inhaltpanel, Lied1, EigeneLieder})
        page->setGeometry((screenWidth - PageWidth) / 2, (screenHeight - PageHeight) / 2, PageWidth, PageHeight);
}

} // namespace tirilo
