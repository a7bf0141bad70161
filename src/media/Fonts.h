#pragma once
// The songbook's texts are set in "MS Sans Serif", which Linux lacks; the
// program carries a free sans-serif face (resources FONT and FONTBOLD) and
// makes that family name resolve to it.
#include <QFont>
#include <QString>

namespace tirilo {

// The family that stands in for "MS Sans Serif".
inline constexpr const char* kSongbookFontFamily = "MS Sans Serif";

// Registers the bundled regular and bold faces with the application's font
// database and maps "MS Sans Serif" to their family. Needs a QGuiApplication;
// call once at start-up. Returns the bundled family name. Throws EResNotFound
// when a font resource is missing and Exception when one is not a font.
QString RegisterSongbookFonts();

// "MS Sans Serif" at a height given the way the pages give it: a negative
// height is the character height in pixels (-16: 16 pixels from the top of
// the accents to the bottom of the descenders), a positive one is taken the
// same way. Normal weight unless bold.
QFont SongbookFont(int height, bool bold = false);

} // namespace tirilo
