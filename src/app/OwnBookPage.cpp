/*
 * Builds the own book's contents page from rows of the built-in contents page and fills it one
 * double page at a time. The title labels are made once and reused: Turn writes the current songs
 * into them, where Titles[slot] and ids_[slot] belong together and an empty Id marks a free slot.
 * Hover and click handlers find the song of a label through IdOf. The songs are read by Reload,
 * which the first Turn or TurnTo calls by itself. previewId_ names the song last previewed, so
 * that its picture is not fetched again.
 */
#include "OwnBookPage.h"

#include "library/Catalogue.h"
#include "app/Pages.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <set>

namespace tirilo {

namespace {

using K = TElementKind;

// Counts from 1, so slot 0 is "EigenerTitel1". The table and the constructor both build the names
// here, which is how the labels are found again.
std::string SlotName(std::size_t slot)
{
    return "EigenerTitel" + std::to_string(slot + 1);
}

// The page turns stand under the book, each centred under its column.
constexpr int TurnTop = 504;
constexpr int LeftColumnCentre = 195;
constexpr int RightColumnCentre = 597;
constexpr int TurnWidth = 240;

// A title as its label shows it: cut with "…" where even its bold look
// would not fit its box (the label's accessible name and hint keep it whole).
QString FittedTitle(const std::string& title, int width)
{
    const QFontMetrics bold(SongbookFont(TitleFontHeight, true));
    return bold.elidedText(QString::fromStdString(title), Qt::ElideRight, width - 4);
}

} // namespace

TPageTable OwnBookTable(const TNotifyEvent& click, const TNotifyEvent& enter, const TNotifyEvent& leave)
{
    // The built-in contents page's book, frame, preview, flowers and back
    // button, in its order; the preview starts empty.
    static const std::set<std::string> taken{"Image2", "Image3", "Image5", "Image4", "Image6", "Image7",
                                             "zurueckButtoninhalt"};
    TPageTable table;
    // Each row is copied, so renaming it and clearing its picture leave the table it came from
    // alone.
    for (TPageElement row : ContentsTable({})) {
        if (!taken.contains(row.Name))
            continue;
        if (row.Name == "Image4") {
            row.Name = "Vorschau";
            row.Picture.clear();
        }
        if (row.Name != "zurueckButtoninhalt") // in front of the titles, below
            table.push_back(row);
    }
    // One label for each place in the catalogue gives the own titles the built-in page's layout.
    // They start hidden until Turn gives them a song.
    for (std::size_t slot = 0; slot < Catalogue.size(); ++slot) {
        const TCatalogueEntry& place = Catalogue[slot];
        table.push_back({.Name = SlotName(slot), .Kind = K::HoverLabel, .Left = place.Left, .Top = place.Top,
                         .Width = place.Width, .Height = TitleHeight, .Click = click, .FontHeight = TitleFontHeight,
                         .Align = Qt::AlignCenter, .Enter = enter, .Leave = leave, .List = "Meine Lieder", .Hidden = true});
    }
    for (TPageElement row : ContentsTable({}))
        if (row.Name == "zurueckButtoninhalt") {
            row.Name = "zurueckButton";
            row.Click = click;
            table.push_back(row);
        }
    // The left edge is the centre less half the width: 195 - 120 = 75 for the left turn and 597 -
    // 120 = 477 for the right one.
    const auto turn = [&](const char* name, const char* text, int centre) {
        return TPageElement{.Name = name, .Kind = K::HoverLabel, .Left = centre - TurnWidth / 2, .Top = TurnTop,
                            .Width = TurnWidth, .Height = TitleHeight, .Click = click, .Text = text,
                            .FontHeight = TitleFontHeight, .Align = Qt::AlignCenter, .Enter = enter,
                            .Leave = leave, .Hidden = true};
    };
    table.push_back(turn("ZurueckBlaettern", "‹ vorige Seite", LeftColumnCentre));
    table.push_back(turn("WeiterBlaettern", "nächste Seite ›", RightColumnCentre));
    table.push_back({.Name = "Seitenzahl", .Kind = K::Text, .Left = 295, .Top = 545, .Width = 200, .Height = 16,
                     .Text = OwnBookTitle, .FontHeight = -11, .Align = Qt::AlignCenter});
    // The empty book: its sentence on the left page, the link below it.
    table.push_back({.Name = "Leer", .Kind = K::Text, .Left = 60, .Top = 120, .Width = 270, .Height = 130,
                     .Text = OwnBookEmptyText, .FontHeight = TitleFontHeight,
                     // Not centred both ways: a centred box would grow to the unbroken sentence.
                     .Align = Qt::AlignHCenter | Qt::AlignBottom, .Hidden = true});
    table.push_back({.Name = "Hinzufuegen", .Kind = K::HoverLabel, .Left = LeftColumnCentre - 150, .Top = 289,
                     .Width = 300, .Height = TitleHeight, .Click = click, .Text = AddSongCaption,
                     .FontHeight = TitleFontHeight, .Bold = false, .Align = Qt::AlignCenter, .Enter = enter,
                     .Leave = leave, .Hidden = true});
    return table;
}

// The handlers capture this, so the object must stay where it is for as long as the page's
// controls can call them. No song is read yet.
TOwnBookPage::TOwnBookPage(QWidget* page, THoverTracker* hover, TOwnBookSource source, TOwnBookHandlers handlers)
    : TextColor(clText), HighlightColor(clHighlight), Page(page), source_(std::move(source)),
      handlers_(std::move(handlers))
{
    LayOutPage(page, OwnBookTable([this](QObject* sender) { Clicked(sender); },
                                  [this](QObject* sender) { MouseEnter(sender); },
                                  [this](QObject* sender) { MouseLeave(sender); }),
               hover, Layout);
    for (std::size_t slot = 0; slot < Catalogue.size(); ++slot)
        Titles.push_back(Layout.HoverLabel(SlotName(slot)));
    // Must keep the length of Titles, as both are indexed by slot.
    ids_.resize(Titles.size());
    Vorschau = Layout.Label("Vorschau");
    WeiterBlaettern = Layout.HoverLabel("WeiterBlaettern");
    ZurueckBlaettern = Layout.HoverLabel("ZurueckBlaettern");
    Seitenzahl = Layout.Label("Seitenzahl");
    Leer = Layout.Label("Leer");
    Leer->setWordWrap(true);
    Hinzufuegen = Layout.HoverLabel("Hinzufuegen");
    zurueckButton = Layout.Button("zurueckButton");
}

void TOwnBookPage::Reload()
{
    paging_ = TBookPaging(source_.Titles ? source_.Titles() : std::vector<TBookTitle>{});
    // Must be set before Turn, which would otherwise call Reload again without end.
    read_ = true;
    // Forgetting the preview makes Turn fetch it anew, since the songs just read may differ from
    // those before.
    previewId_.clear();
    Turn(shown_);
}

void TOwnBookPage::Turn(int page)
{
    if (!read_)
        return Reload();
    // Keeps the page in range after songs have gone: with shown_ at 2 and only 2 pages left, page
    // 1 is shown. PageCount must be at least 1 even for an empty book, as clamp needs its lower
    // bound not to exceed the upper.
    shown_ = std::clamp(page, 0, paging_.PageCount() - 1);
    const std::span<const TBookTitle> titles = paging_.Page(shown_);
    for (std::size_t slot = 0; slot < Titles.size(); ++slot) {
        TMyLabel* label = Titles[slot];
        if (slot >= titles.size()) {
            // Clearing the Id takes the slot out of IdOf and ShownTitles, so no song of the page
            // before can be reached through it.
            ids_[slot].clear();
            label->hide();
            continue;
        }
        const TBookTitle& title = titles[slot];
        // The label may still be highlighted from the song it showed before the turn.
        SetLabelLook(*label, TextColor, false);
        ids_[slot] = title.Id;
        const QString whole = QString::fromStdString(title.Title).trimmed();
        label->setText(FittedTitle(title.Title, Catalogue[slot].Width));
        label->setAccessibleName(whole);
        // The hint is for titles that were cut; one shown whole gets an empty hint, which also
        // removes that of an earlier song.
        label->setToolTip(label->text() == whole ? QString() : whole);
        label->show();
    }
    const bool empty = paging_.Empty();
    Leer->setVisible(empty);
    Hinzufuegen->setVisible(empty);
    Vorschau->setVisible(!empty);
    // With 3 pages, page 0 shows only the turn forward, page 1 shows both, and page 2 only the
    // turn back, since 2 + 1 < 3 is false.
    ZurueckBlaettern->setVisible(shown_ > 0);
    WeiterBlaettern->setVisible(shown_ + 1 < paging_.PageCount());
    Seitenzahl->setText(paging_.PageCount() > 1
                            ? QString("%1 · Seite %2 von %3").arg(OwnBookTitle).arg(shown_ + 1).arg(paging_.PageCount())
                            : QString(OwnBookTitle));
    // A preview whose song stands on this double page is kept; otherwise the page's first title
    // supplies it.
    if (!titles.empty() && paging_.PageOf(previewId_) != shown_) {
        try {
            ShowPreview(titles.front().Id);
        } catch (...) {
            // A preview that cannot be read shows an empty frame here; the
            // pointer on its title tells why.
            Vorschau->clear();
            previewId_.clear();
        }
    }
}

// An Id that is not in the book leaves the page as it is.
void TOwnBookPage::TurnTo(const std::string& id)
{
    if (!read_)
        Reload();
    if (const int page = paging_.PageOf(id); page >= 0)
        Turn(page);
}

// Gives an empty string for controls that are not title labels and for free slots, which callers
// use as the test for an own song.
std::string TOwnBookPage::IdOf(const QObject* control) const
{
    for (std::size_t slot = 0; slot < Titles.size(); ++slot)
        if (Titles[slot] == control)
            return ids_[slot];
    return {};
}

std::vector<QWidget*> TOwnBookPage::ShownTitles() const
{
    std::vector<QWidget*> shown;
    for (std::size_t slot = 0; slot < Titles.size(); ++slot)
        if (!ids_[slot].empty())
            shown.push_back(Titles[slot]);
    return shown;
}

// An exception from the source passes through: Turn catches it, while MouseEnter lets it go on to
// its caller.
void TOwnBookPage::ShowPreview(const std::string& id)
{
    // Set first: a preview that fails is not tried again on the next entry.
    previewId_ = id;
    const QImage picture = source_.Preview ? source_.Preview(id) : QImage();
    const std::string name = source_.PreviewName ? source_.PreviewName(id) : id;
    if (ShowPicture) {
        ShowPicture(*Vorschau, name, picture);
    } else {
        Vorschau->setPixmap(QPixmap::fromImage(picture));
        Vorschau->resize(picture.size());
    }
}

void TOwnBookPage::MouseEnter(QObject* sender)
{
    auto* label = qobject_cast<QLabel*>(sender);
    if (!label)
        return;
    SetLabelLook(*label, HighlightColor, true);
    // The page turns and the add link arrive here as well. They are highlighted but have no Id, so
    // nothing more happens for them.
    const std::string id = IdOf(sender);
    if (id.empty())
        return;
    if (handlers_.Lit)
        handlers_.Lit(id);
    // Entering the same title again tells Lit once more, but does not load the picture a second
    // time.
    if (id != previewId_)
        ShowPreview(id);
}

void TOwnBookPage::MouseLeave(QObject* sender)
{
    if (auto* label = qobject_cast<QLabel*>(sender))
        SetLabelLook(*label, TextColor, false);
}

void TOwnBookPage::Clicked(QObject* sender)
{
    if (sender == WeiterBlaettern)
        return Turn(shown_ + 1);
    if (sender == ZurueckBlaettern)
        return Turn(shown_ - 1);
    if (sender == zurueckButton) {
        if (handlers_.Back)
            handlers_.Back();
        return;
    }
    if (sender == Hinzufuegen) {
        if (handlers_.AddSong)
            handlers_.AddSong();
        return;
    }
    // IdOf returns a copy, so the Id stays valid even if the handler turns or reloads the book.
    if (const std::string id = IdOf(sender); !id.empty() && handlers_.Open)
        handlers_.Open(id);
}

} // namespace tirilo
