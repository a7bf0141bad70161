#pragma once
// The songbook's texts are set in "MS Sans Serif", which Linux lacks; the
// program makes that family name resolve to GNU FreeSans, installed by
// Debian's fonts-freefont-ttf package, whose widths keep every lyric line
// and title inside its box.
#include <QFont>
#include <QString>

#include <cstdio>

namespace tirilo {

// The family that stands in for "MS Sans Serif".
inline constexpr const char* SongbookFontFamily = "MS Sans Serif";
// The installed face that takes its place, regular and bold.
inline constexpr const char* SongbookFace = "FreeSans";

// Maps "MS Sans Serif" to `face` (regular and bold) as the system's font
// database has it. Where the database lacks the face or its bold style,
// prints one line saying so to `notices` (may be null) and maps to the
// desktop's general face instead, which may be wider. Needs a
// QGuiApplication; call once at start-up, again does no harm. Returns the
// family the texts are set in.
QString RegisterSongbookFonts(const QString& face = SongbookFace, std::FILE* notices = stderr);

// "MS Sans Serif" at a height given the way the pages give it: a negative
// height is the character height in pixels (-16: 16 pixels from the top of
// the accents to the bottom of the descenders), a positive one is taken the
// same way. Normal weight unless bold.
QFont SongbookFont(int height, bool bold = false);

} // namespace tirilo
