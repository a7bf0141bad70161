#pragma once
// The three pages of the main window and the elements the start-up and the
// device choice reach: the cover page with its picture and close button,
// the contents page with the help panel's device line, the song page.
#include "controls/Color.h"

class QLabel;
class QWidget;

namespace tirilo {

class THoverTracker;
class TLumoMorphButton;

inline constexpr int PageWidth = 790;  // pixels
inline constexpr int PageHeight = 570; // pixels
// The lyrics' two rows on the song page: width and left edge, pixels.
inline constexpr int PageLyricsWidth = 633;
inline constexpr int PageLyricsLeft = 0;

class TPages {
public:
    // Makes the pages as hidden children of `form`; `hover` (may be null)
    // tells the buttons when the pointer enters and leaves them.
    TPages(QWidget* form, THoverTracker* hover);

    QWidget* Deckblatt;
    QWidget* Inhaltpanel;
    QWidget* Lied1;

    QLabel* Titelbild;              // the cover picture, plain if it is missing
    TLumoMorphButton* beendenButton; // closes the songbook
    QWidget* HilfePanel;
    QLabel* Label11;                // the device line of the help panel

    // Gives each page its size and centres it on a screen of the given size
    // (pixels); the integer divisions round toward zero, so a negative
    // margin is never rounded away from the screen.
    void Place(int screenWidth, int screenHeight);
};

} // namespace tirilo
