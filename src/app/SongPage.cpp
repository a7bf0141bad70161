#include "SongPage.h"

#include "app/Pages.h"
#include "controls/Color.h"
#include "controls/LumoMorphButton.h"
#include "controls/Picture.h"
#include "platform/JpegDecoder.h"
#include "platform/Resources.h"
#include "singalong/LyricsDisplay.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

namespace tirilo {

namespace {

enum class TKind { Picture, StretchedPicture, Button, Lyrics };

struct TElement {
    const char* Name;
    TKind Kind;
    int Left, Top, Width, Height;
    const char* Picture; // resource; a button's two pictures are Picture + "1" and + "2"
    const char* Hint;
    TNotifyEvent TSongPageHandlers::*Click;
    bool HiddenAtFirst;
};

// Back to front: the strip lies behind the lyrics display.
const TElement kElements[] = {
    {"Bildlied1", TKind::Picture, 5, 4, 780, 470, nullptr, nullptr, nullptr, false},
    {"Image1", TKind::StretchedPicture, 120, 480, 664, 94, "TEXTSTREIFEN", nullptr, nullptr, false},
    {"pauseButton", TKind::Button, 64, 480, 48, 48, "PAUSE", "Pause", &TSongPageHandlers::midiplay, true},
    {"playButton", TKind::Button, 64, 480, 48, 48, "PLAY", "Wiedergabe", &TSongPageHandlers::midiplay, false},
    {"stoppButton", TKind::Button, 16, 480, 48, 48, "STOP", "Stop", &TSongPageHandlers::midistop, false},
    {"zurueckbuttonabspielen", TKind::Button, 16, 524, 95, 48, "ZURUECK", "Zurück", &TSongPageHandlers::zurueckinhalt, false},
    {"PaintBox1", TKind::Lyrics, 136, 496, 633, 57, nullptr, nullptr, nullptr, false},
};

// A picture of the program's resources; a missing or broken one leaves the
// element blank rather than the page unusable.
QImage ImageOf(const std::string& resource)
{
    if (!HasResource(resource))
        return {};
    try {
        return DecodeJpeg(LoadResource(resource));
    } catch (const std::exception&) {
        return {};
    }
}

void LoadButtonPicture(TLumoMorphButton* button, const std::string& resource, int which)
{
    if (!HasResource(resource))
        return;
    TPicture picture;
    try {
        picture.LoadJpeg(LoadResource(resource));
    } catch (const std::exception&) {
        return;
    }
    which == 1 ? button->SetMorphPic1(picture) : button->SetMorphPic2(picture);
}

} // namespace

TSongPage::TSongPage(QWidget* page, QWidget* contents, THoverTracker* hover, TSongPageHandlers handlers,
                     std::function<bool()> deviceOpen)
    : Lied1(page), Inhaltpanel(contents), handlers_(std::move(handlers)), deviceOpen_(std::move(deviceOpen))
{
    for (const TElement& e : kElements) {
        QWidget* widget = nullptr;
        switch (e.Kind) {
        case TKind::Picture:
        case TKind::StretchedPicture: {
            auto* label = new QLabel(page);
            if (e.Kind == TKind::Picture) {
                label->setAlignment(Qt::AlignCenter);
            } else {
                label->setScaledContents(true);
                label->setPixmap(QPixmap::fromImage(ImageOf(e.Picture)));
            }
            (e.Kind == TKind::Picture ? Bildlied1 : Image1) = label;
            widget = label;
            break;
        }
        case TKind::Button: {
            auto* button = new TLumoMorphButton(hover, page);
            button->SetHint(e.Hint);
            button->SetMorphColor1(clPage);
            button->SetMorphColor2(clPage);
            LoadButtonPicture(button, std::string(e.Picture) + "1", 1);
            LoadButtonPicture(button, std::string(e.Picture) + "2", 2);
            const TNotifyEvent& handler = handlers_.*e.Click;
            button->OnClick = [handler](QObject* sender) {
                if (handler)
                    handler(sender);
            };
            const std::string name = e.Name;
            if (name == "pauseButton")
                pauseButton = button;
            else if (name == "playButton")
                playButton = button;
            else if (name == "stoppButton")
                stoppButton = button;
            else
                zurueckbuttonabspielen = button;
            widget = button;
            break;
        }
        case TKind::Lyrics:
            PaintBox1 = new TLyricsDisplay(page);
            widget = PaintBox1;
            break;
        }
        widget->setObjectName(e.Name);
        widget->setGeometry(e.Left, e.Top, e.Width, e.Height);
        widget->setVisible(!e.HiddenAtFirst);
    }
}

void TSongPage::ProcessMessages()
{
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

void TSongPage::SetSongPicture(const QImage& picture)
{
    Bildlied1->setPixmap(QPixmap::fromImage(picture));
}

void TSongPage::ShowPlayButton(bool play)
{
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
    return deviceOpen_ && deviceOpen_();
}

} // namespace tirilo
