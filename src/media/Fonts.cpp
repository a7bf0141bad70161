/*
 * Keeps the choice of face in Qt's application-wide substitution table: registration writes it
 * there, and the fonts built here carry only the fixed family name that Qt looks up.
 */
#include "media/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace tirilo {

QString RegisterSongbookFonts(const QString& face, std::FILE* notices)
{
    QString family = face;
    const bool installed = QFontDatabase::families().contains(face) &&
                           QFontDatabase::styles(face).contains(QStringLiteral("Bold"));
    if (!installed) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        if (notices)
            std::fprintf(notices,
                         "tirilo: the face %s (regular and bold) is not installed (Debian package "
                         "fonts-freefont-ttf); the texts are set in %s and may not fit their boxes\n",
                         qPrintable(face), qPrintable(family));
    }
    // insertSubstitution appends to the existing list, so without this a repeated call would leave
    // the earlier face first in line.
    QFont::removeSubstitutions(SongbookFontFamily);
    QFont::insertSubstitution(SongbookFontFamily, family);
    return family;
}

QFont SongbookFont(int height, bool bold)
{
    QFont font(SongbookFontFamily);
    // Both -16 and 16 give 16 pixels; 0 becomes 1, because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, std::abs(height)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace tirilo
