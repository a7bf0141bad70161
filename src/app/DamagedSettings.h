#pragma once
// Settings that cannot be read at start-up: the songbook plays all the same
// (with the first device) but remembers nothing. A grown-up is told so in
// plain words and, where the file can be put aside, offered to start afresh:
// the old file stays beside the new one as a dated copy, never lost.
#include "settings/Settings.h"

#include <string>

namespace tirilo {

class IDialogs;

// The question's caption, text and buttons; `failure` names the file and
// what is wrong with it. Without the offer the text goes into the exception
// box.
inline constexpr const char* DamagedSettingsCaption = "Tirilo: Einstellungen";
inline constexpr const char* FreshStartButton = "Neu beginnen";
inline constexpr const char* KeepButton = "Nicht jetzt";
std::string DamagedSettingsText(const std::string& failure, bool canStartAfresh);

// Asks, and puts the root aside when the answer is yes. True when the root
// was begun anew (it is then empty and written); a failure to do so is
// raised as ERegistryException. Where the root cannot be put aside the text
// says what to do and nothing is asked.
bool OfferFreshSettings(IDialogs& dialogs, ISettingsStore& store, TRegRoot root, const std::string& failure);

} // namespace tirilo
