#include "PanelTexts.h"

#include "media/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QString>
#include <QUrl>

#include <algorithm>

namespace tirilo {

#ifndef TIRILO_HOMEPAGE
#error "TIRILO_HOMEPAGE is set by the build (src/app/CMakeLists.txt)"
#endif
#ifndef TIRILO_SUPPORT_EMAIL
#error "TIRILO_SUPPORT_EMAIL is set by the build (src/app/CMakeLists.txt)"
#endif

namespace {
constexpr const char* Credit = "das Tirilo-Team";
constexpr const char* YearLine = "© 2026 Tirilo-Team";

// The web address as people write it: "https://www.example.org/" shows as "www.example.org/".
std::string WithoutScheme(const std::string& address)
{
    for (const char* scheme : {"https://", "http://"})
        if (address.rfind(scheme, 0) == 0)
            return address.substr(std::string(scheme).size());
    return address;
}

TPanelLine Question(int top, const char* text)
{
    return {TPanelRole::Text, 8, top, text, -11, false, clText};
}

TPanelLine Answer(int top, const char* text)
{
    return {TPanelRole::Text, 8, top, text, -11, false, clAnswer};
}

// A link's box is 160 (or 154) pixels wide with its text centred; a longer
// address (the build sets it) widens the box, moving it left as far as the
// panel's edge, and only an address wider than the whole panel is cut short
// in the middle. Clicks use the full address either way. Measured in bold,
// as the link turns bold under the pointer and must still fit its box.
TPanelLine Link(TPanelRole role, int top, const std::string& text, int boxWidth)
{
    constexpr int left = 30;
    constexpr int margin = 2;
    const QFontMetrics metrics(SongbookFont(-13, true));
    QString shown = QString::fromStdString(text);
    const int room = PanelWidth - 2 * margin;
    if (metrics.horizontalAdvance(shown) > room)
        shown = metrics.elidedText(shown, Qt::ElideMiddle, room);
    const int width = std::max(boxWidth, metrics.horizontalAdvance(shown));
    TPanelLine line{role, std::min(left, PanelWidth - margin - width), top, shown.toStdString(), -13, false,
                    clText, width, 16, true};
    return line;
}

TPanelLine About(int left, int top, const std::string& text, int height, int color)
{
    return {TPanelRole::Text, left, top, text, height, false, color};
}
} // namespace

std::vector<TPanelLine> HelpPanelLines()
{
    // 14 pixels a line, so that the keys fit below the questions.
    return {
        {TPanelRole::Text, 8, 4, "Hilfe :", -13, true, clText},
        Question(19, "Kann man die Lautstärke ändern?"),
        Answer(33, "Drücken Sie während des Abspielens"),
        Answer(47, "die Tastenkombination :"),
        Answer(61, "' Alt ' und ' + ' für lauter"),
        Answer(75, "' Alt ' und ' - ' für leiser"),
        Question(91, "Ich höre keinen Ton."),
        Answer(105, "Sie haben vielleicht mehrere Treiber"),
        Answer(119, "für Midi-Geräte installiert."),
        Answer(133, "Der aktuell verwendete Treiber ist:"),
        {TPanelRole::DeviceName, 8, 148, "", -11, false, clHighlight, 241, 16, false},
        Answer(164, "Mit der Tastenkombination ' Alt ' und ' T '"),
        Answer(178, "kann der Treiber geändert werden."),
        Answer(194, "Pfeiltasten und Eingabe: Lied wählen,"),
        Answer(208, "Leertaste: Spielen und Pause, Esc: zurück,"),
        Answer(222, "Bild ab/auf: nächstes Lied, F11: Vollbild."),
        // The least screen the pages fit on, as the start-up checks it.
        {TPanelRole::Text, 8, 236,
         "Bildschirm: mindestens " + std::to_string(MinScreenWidth) + "x" + std::to_string(MinScreenHeight)
             + " Bildpunkte",
         -11, false, clText},
    };
}

std::vector<TPanelLine> AboutPanelLines(const TAboutAddresses& addresses)
{
    std::vector<TPanelLine> lines{
        About(30, 8, "Illustration:", -13, clAnswer),
        About(30, 24, Credit, -13, clAnswer),
        About(30, 44, "Musik:", -13, clAnswer),
        About(30, 60, "traditionell", -13, clAnswer),
        About(30, 80, "Idee und Programmierung:", -13, clAnswer),
        About(30, 96, Credit, -13, clAnswer),
    };
    // Without an e-mail line the one link sits midway between the credits and the year line.
    const int linkTop = addresses.Email.empty() ? 125 : 117;
    if (!addresses.Homepage.empty())
        lines.push_back(Link(TPanelRole::HomepageLink, linkTop, "Homepage: " + WithoutScheme(addresses.Homepage), 160));
    else if (!addresses.Documentation.empty())
        lines.push_back(Link(TPanelRole::HomepageLink, linkTop, "Anleitung: README", 160));
    if (!addresses.Email.empty())
        lines.push_back(Link(TPanelRole::EmailLink, 133, "Email: " + addresses.Email, 154));
    for (const TPanelLine& line : {
             About(30, 156, YearLine, -11, clAnswer),
             About(56, 200, "Alle Rechte vorbehalten.", -11, clText),
             About(32, 212, "Kopieren und Weitergabe nur mit", -11, clText),
             About(64, 224, "Erlaubnis des Tirilo-Teams.", -11, clText),
         })
        lines.push_back(line);
    return lines;
}

std::vector<TPanelLine> AboutPanelLines()
{
    return AboutPanelLines(AboutAddressesOfThisBuild());
}

TAboutAddresses AboutAddressesOfThisBuild()
{
    TAboutAddresses addresses{TIRILO_HOMEPAGE, TIRILO_SUPPORT_EMAIL, {}};
    if (addresses.Homepage.empty() && QCoreApplication::instance()) {
        // The program lies in PREFIX/bin, its README in PREFIX/share/doc/tirilo.
        const QFileInfo readme(QDir(QCoreApplication::applicationDirPath()).filePath("../share/doc/tirilo/README.md"));
        if (readme.isFile())
            addresses.Documentation = QUrl::fromLocalFile(readme.canonicalFilePath()).toString().toStdString();
    }
    return addresses;
}

std::string HelpDeviceCaption(const std::string& deviceName)
{
    return "' " + deviceName + " '";
}

} // namespace tirilo
