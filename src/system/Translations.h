#pragma once
// Qt's own texts in German: the print dialog, the file dialogs and the
// buttons of message boxes speak the songbook's language whatever the
// desktop's language is. Debian ships the catalogues in
// qt6-translations-l10n.
class QCoreApplication;
class QString;

namespace tirilo {

// Loads Qt's German catalogue from `folder` (by default Qt's own
// translations folder) into `app`; false when it is missing or unreadable,
// Qt's texts then stay English.
bool LoadGermanQtTexts(QCoreApplication& app);
bool LoadGermanQtTexts(QCoreApplication& app, const QString& folder);

} // namespace tirilo
