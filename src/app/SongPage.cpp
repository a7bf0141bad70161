#include "SongPage.h"

#include "controls/LumoMorphButton.h"
#include "library/SongPictures.h"
#include "singalong/LyricsDisplay.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

namespace tirilo {

// Play and pause share the midiplay handler, so the handler must know from its own state what a
// click means. Positions are in unscaled page units: the lyrics display spans 136 to 769 across
// and 496 to 553 down, inside the strip's 120 to 784 and 480 to 574.
TPageTable SongPageTable(const TSongPageHandlers& h)
{
    using K = TElementKind;
    // Back to front: the strip lies behind the lyrics display; play and
    // pause share one place, pause hidden at first.
    return {
        {.Name = "Bildlied1", .Kind = K::CentredPicture, .Left = 5, .Top = 4, .Width = 780, .Height = 470},
        {.Name = "Image1", .Kind = K::StretchedPicture, .Left = 120, .Top = 480, .Width = 664, .Height = 94,
         .Picture = "TEXTSTREIFEN"},
        {.Name = "pauseButton", .Kind = K::MorphButton, .Left = 64, .Top = 480, .Width = 48, .Height = 48,
         .Picture = "PAUSE1", .Picture2 = "PAUSE2", .Hint = "Pause", .Click = h.midiplay, .Hidden = true},
        {.Name = "playButton", .Kind = K::MorphButton, .Left = 64, .Top = 480, .Width = 48, .Height = 48,
         .Picture = "PLAY1", .Picture2 = "PLAY2", .Hint = "Wiedergabe", .Click = h.midiplay},
        {.Name = "stoppButton", .Kind = K::MorphButton, .Left = 16, .Top = 480, .Width = 48, .Height = 48,
         .Picture = "STOP1", .Picture2 = "STOP2", .Hint = "Stop", .Click = h.midistop},
        {.Name = "zurueckbuttonabspielen", .Kind = K::MorphButton, .Left = 16, .Top = 524, .Width = 95, .Height = 48,
         .Picture = "ZURUECK1", .Picture2 = "ZURUECK2", .Hint = "Zurück", .Click = h.zurueckinhalt},
        {.Name = "PaintBox1", .Kind = K::Custom, .Left = 136, .Top = 496, .Width = 633, .Height = 57,
         .Make = [](QWidget* parent) -> QWidget* { return new TLyricsDisplay(parent); }},
    };
}

TSongPage::TSongPage(QWidget* page, QWidget* contents, THoverTracker* hover, TSongPageHandlers handlers,
                     std::function<bool()> deviceOpen)
    : Lied1(page), Inhaltpanel(contents), handlers_(std::move(handlers)), deviceOpen_(std::move(deviceOpen))
{
    LayOutPage(page, SongPageTable(handlers_), hover, Layout);
    Bildlied1 = Layout.Label("Bildlied1");
    Image1 = Layout.Label("Image1");
    pauseButton = Layout.Button("pauseButton");
    playButton = Layout.Button("playButton");
    stoppButton = Layout.Button("stoppButton");
    zurueckbuttonabspielen = Layout.Button("zurueckbuttonabspielen");
    PaintBox1 = static_cast<TLyricsDisplay*>(Layout.Widget("PaintBox1"));
    // The keyboard reaches the lyrics, where a screen reader hears each new line.
    PaintBox1->setFocusPolicy(Qt::TabFocus);
    // Children click fast: each click on play, pause and stop counts.
    for (TLumoMorphButton* button : {pauseButton, playButton, stoppButton})
        button->SetEveryPressClicks(true);
}

void TSongPage::ProcessMessages()
{
    // Pending clicks and keys are handled inside this call, so the caller's state may have changed
    // when it returns.
    QCoreApplication::processEvents();
}

void TSongPage::ShowSongPage()
{
    Inhaltpanel->hide();
    Lied1->show();
}

void TSongPage::ShowContentsPage()
{
    Lied1->hide();
    Inhaltpanel->show();
}

void TSongPage::SetSongPicture(const QImage& decoded)
{
    // An own song's picture is kept larger than the page (for full screen):
    // on the page it fits the picture's place whole.
    const QImage picture = decoded.width() > SongPictureSize.width() || decoded.height() > SongPictureSize.height()
        ? decoded.scaled(SongPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : decoded;
    if (ShowPicture)
        ShowPicture(*Bildlied1, PictureName, picture);
    else
        Bildlied1->setPixmap(QPixmap::fromImage(picture));
}

void TSongPage::ShowPlayButton(bool play)
{
    // Both are set together, so exactly one of the two buttons is shown at their common place.
    playButton->setVisible(play);
    pauseButton->setVisible(!play);
}

bool TSongPage::PlayButtonVisible() const
{
    // Asked of the widget itself, not of its visibility on screen, so the
    // answer holds while the page or window is hidden.
    return !playButton->isHidden();
}

bool TSongPage::DeviceOpen() const
{
    // Without a callback the device counts as closed.
    return deviceOpen_ && deviceOpen_();
}

} // namespace tirilo
