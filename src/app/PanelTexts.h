#pragma once
// The lines of the contents page's help and about panels: place, text, font
// and colour of each label. Texts are UTF-8.
#include "controls/Color.h"

#include <string>
#include <vector>

namespace tirilo {

// Both panels: 250 by 250 pixels in the page colour, without bevel.
inline constexpr int PanelWidth = 250;
inline constexpr int PanelHeight = 250;
// The least screen size in pixels the pages fit on with all their buttons;
// the start-up refuses a smaller one, and the help panel names it.
inline constexpr int MinScreenWidth = 800;
inline constexpr int MinScreenHeight = 600;

enum class TPanelRole {
    Text,         // a plain label
    DeviceName,   // the help panel's label of the open MIDI device (empty until one is opened)
    HomepageLink, // hover label, number 102: a click opens the maker's web page
    EmailLink,    // hover label, number 102: a click opens a new mail to the support address
};

struct TPanelLine {
    TPanelRole Role;
    int Left;        // pixels from the panel's left edge
    int Top;         // pixels from the panel's top edge
    std::string Text;
    int FontHeight;  // "MS Sans Serif"; negative: character height in pixels
    bool Bold;
    TColor Color;
    int Width = 0;   // a fixed box (with Height), or 0: the label's size follows its text
    int Height = 0;
    bool Centered = false; // the text centred in its fixed box
};

// The help panel, top to bottom; its DeviceName line starts empty.
std::vector<TPanelLine> HelpPanelLines();

// Where the about panel's links lead; an empty one has no line.
struct TAboutAddresses {
    std::string Homepage;      // the maker's web page, "https://..."
    std::string Email;         // the support address, without "mailto:"
    std::string Documentation; // the installed README as a "file://" URL: the link when there is no web page

    // What the homepage link opens: the web page, else the README.
    const std::string& LinkTarget() const { return Homepage.empty() ? Documentation : Homepage; }
};

// The build settings TIRILO_HOMEPAGE and TIRILO_SUPPORT_EMAIL (empty unless
// set); the README installed beside the program when no web page is set.
// Needs a QCoreApplication for the program's place.
TAboutAddresses AboutAddressesOfThisBuild();

// The about panel, top to bottom, without the duckling picture (AboutDucklingLeft/Top).
// The links' boxes are sized with the songbook font to hold their
// addresses, so this needs a QGuiApplication and the fonts registered.
std::vector<TPanelLine> AboutPanelLines(const TAboutAddresses& addresses);
// The same with this build's addresses.
std::vector<TPanelLine> AboutPanelLines();

// The duckling picture of the about panel: placed at 168, 16, shown 65 by 49 (its picture is 70 by 63).
inline constexpr int AboutDucklingLeft = 168;
inline constexpr int AboutDucklingTop = 16;
inline constexpr int AboutDucklingWidth = 65;
inline constexpr int AboutDucklingHeight = 49;

// The device line's text for an opened device: its name between "' " and " '".
std::string HelpDeviceCaption(const std::string& deviceName);


} // namespace tirilo
