#include "media/Fonts.h"

#include "base/Errors.h"
#include "base/Resources.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace tirilo {

namespace {
QString AddFont(const char* resource)
{
    const int id = QFontDatabase::addApplicationFontFromData(LoadResource(resource));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw Exception(std::string("Schrift ") + resource + " ist keine lesbare Schriftdatei");
    return families.first();
}
} // namespace

QString RegisterSongbookFonts()
{
    const QString family = AddFont("FONT");
    AddFont("FONTBOLD");
    QFont::removeSubstitutions(kSongbookFontFamily);
    QFont::insertSubstitution(kSongbookFontFamily, family);
    return family;
}

QFont SongbookFont(int height, bool bold)
{
    QFont font(kSongbookFontFamily);
    font.setPixelSize(std::max(1, std::abs(height)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace tirilo
