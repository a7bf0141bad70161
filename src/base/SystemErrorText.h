#pragma once
// The system's error numbers (errno) as German texts for the user: the C
// library speaks the language of the locale, which is English where none is
// set up, and the songbook's other messages are German.
#include <string>

namespace tirilo {

// "Kein Verzeichnis" for ENOTDIR; an error without a text of its own gives
// "Systemfehler <number>".
std::string SystemErrorText(int error);

} // namespace tirilo
