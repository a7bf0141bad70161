#pragma once
// What the grown-ups' controls show: a short notice over the picture, the
// quiet markers on the song page, and the "Für Eltern" panel of the
// contents page with the device, the volume and one song's settings, each
// changeable with the mouse, and the links that print that song's sheet or
// the whole songbook.
#include "app/PageTable.h"
#include "controls/NotifyEvent.h"
#include "library/SongId.h"
#include "singalong/PlaybackFilter.h"

#include <QTimer>

#include <functional>
#include <string>

class QLabel;
class QRect;
class QWidget;

namespace tirilo {

class THoverTracker;
class TLibrary;
class TParentsControls;

// A notice in the songbook's look that shows for a moment over a page's
// picture and goes again by itself.
class TNotice {
public:
    static constexpr int ShowMs = 1500;
    // Made hidden on `form`.
    explicit TNotice(QWidget* form);
    // Shows `text` centred over `picture` (form coordinates) for ShowMs, its
    // font, padding and frame at the pages' `scale`; a new notice replaces
    // the one shown.
    void Show(const std::string& text, const QRect& picture, double scale = 1.0);
    // The notice goes (as its time is up).
    void Expire();
    QLabel* Label;

private:
    QTimer timer_;
};

// The song page's markers: made hidden on `page`, top right over the
// picture, at the page's `scale`; shown while `text` is not empty.
QLabel* MakeMarkers(QWidget* page);
void ShowMarkers(QLabel& markers, const std::string& text, double scale = 1.0);

// What the panel's print links call: the sheet of the panel's song, and the
// whole songbook.
struct TParentsPrinting {
    std::function<void(const TSongId& song)> Sheet;
    std::function<void()> Songbook;
};

// The "Für Eltern" panel. Its song is the title last under the pointer or
// the song last opened.
class TParentsPanel {
public:
    // Lays the panel out on `panel`; `enter` and `leave` give its links the
    // hover look; `deviceName` gives the device in use.
    TParentsPanel(QWidget* panel, THoverTracker* hover, TParentsControls& controls, TNotifyEvent enter,
                  TNotifyEvent leave, std::function<std::string()> deviceName, TParentsPrinting printing = {});

    const TSongId& Song() const { return song_; }
    // A song of the library; anything else leaves the panel's song as it is.
    void SetSong(const TSongId& song);
    // Where the panel finds a song's title; null: the built-in book.
    const TLibrary* Library = nullptr;
    // Shows the current values (read when the panel is shown, so that a
    // start that is refused reads no settings).
    void Refresh();
    // The same while the panel is shown.
    void RefreshShown();

    TPageLayout Layout;

private:
    TPageTable Table(TNotifyEvent enter, TNotifyEvent leave);
    void SetText(const char* name, const std::string& text);
    // Changes the panel's song by `change`.
    void ChangeSong(const std::function<void(TPlaybackSettings&)>& change);

    TParentsControls& controls_;
    std::function<std::string()> deviceName_;
    TParentsPrinting printing_;
    TSongId song_ = 1;
    QWidget* panel_ = nullptr;
};


} // namespace tirilo
