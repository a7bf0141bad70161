#pragma once
// The song page `Lied1`: the song's picture, the lyrics strip with the
// lyrics display on it, and the play, pause, stop and back buttons, laid
// out from one table. It is the song playback control's view of the window.
#include "app/PageTable.h"
#include "controls/NotifyEvent.h"
#include "singalong/SongControl.h"

#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace tirilo {

class THoverTracker;
class TLumoMorphButton;
class TLyricsDisplay;

// The click handlers of the page's buttons.
struct TSongPageHandlers {
    TNotifyEvent midiplay;
    TNotifyEvent midistop;
    TNotifyEvent zurueckinhalt;
};

// The song page's table, front-most row last.
TPageTable SongPageTable(const TSongPageHandlers& handlers);

class TSongPage : public ISongPage {
public:
    // Makes the elements on `page`; `contents` is the page shown on back.
    // `deviceOpen` answers whether an open of the device was asked for.
    TSongPage(QWidget* page, QWidget* contents, THoverTracker* hover, TSongPageHandlers handlers,
              std::function<bool()> deviceOpen);

    QWidget* Lied1;
    QWidget* Inhaltpanel;
    QLabel* Bildlied1;
    QLabel* Image1;
    TLumoMorphButton* pauseButton;
    TLumoMorphButton* playButton;
    TLumoMorphButton* stoppButton;
    TLumoMorphButton* zurueckbuttonabspielen;
    TLyricsDisplay* PaintBox1;
    // Every element of the page, by name.
    TPageLayout Layout;

    // The resource name of the song picture about to be set, and what puts
    // a picture on its label (by default as it is); the full-screen pages
    // draw it at their scale.
    std::string PictureName;
    std::function<void(QLabel& label, const std::string& name, const QImage& picture)> ShowPicture;

    void ProcessMessages() override;
    void ShowSongPage() override;
    void ShowContentsPage() override;
    void SetSongPicture(const QImage& picture) override;
    void ShowPlayButton(bool play) override;
    bool PlayButtonVisible() const override;
    bool DeviceOpen() const override;

private:
    TSongPageHandlers handlers_;
    std::function<bool()> deviceOpen_;
};

} // namespace tirilo
