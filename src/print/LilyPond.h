#pragma once
// Engraving by LilyPond, for the sheets of own songs: the songbook writes
// the input into a private temporary folder (mode 0700) and runs the
// program there without a shell, with a fixed list of arguments, no
// include path, a plain environment and a time limit. It takes seconds, so
// callers run it off the window's thread, and the engraving is kept in the
// song's folder, one file per key, for the next time.
#include <QByteArray>
#include <QString>

#include <string>

namespace tirilo {

// The lilypond program to run: $TIRILO_LILYPOND where set (a path; empty
// or "none" for none, so tests can take it away), else "lilypond" on the
// PATH. Empty when there is none.
QString LilyPondProgram();

// The German line a sheet without staff shows where LilyPond is missing.
inline constexpr const char* NoLilyPondLine =
    "Ohne Noten: Zum Notensatz fehlt das Programm LilyPond (Debian-Paket „lilypond“).";

// The longest an engraving may take, milliseconds.
inline constexpr int EngravingTimeLimitMs = 60000;

// The SVG of `input` engraved by `program`. Throws Exception (German) when
// LilyPond fails, takes too long or writes no engraving.
QByteArray EngraveSvg(const QString& program, const std::string& input, int timeLimitMs = EngravingTimeLimitMs);

// The engraving of `input` kept in `folder` for the key `shift` semitones
// up ("liedblatt-K+2.svg"): the kept file where it was made from the same
// input and can be drawn, else engraved anew and kept (written whole or not
// at all; a folder that cannot be written to only loses the keeping).
// `made` tells whether LilyPond ran. Throws as EngraveSvg does.
QByteArray KeptEngraving(const QString& folder, int shift, const std::string& input, const QString& program,
                         bool* made = nullptr, int timeLimitMs = EngravingTimeLimitMs);

// The kept engraving's file name for the key.
QString KeptEngravingName(int shift);

} // namespace tirilo
