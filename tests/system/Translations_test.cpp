// Qt's own dialogs speak German: the print dialog, the file dialogs and the
// message boxes' buttons.
#include "system/Translations.h"

#include "support/CoreApplication.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tirilo {
namespace {

// Looks up six texts by context and English source, before and after the German catalogue is
// loaded into the application object. The order matters: the failed load from an empty folder and
// the lookup that still gives "Print" must come before the real load.
TEST(QtTexts, DialogsAndButtonsInGerman)
{
    EnsureCoreApplication();
    QTemporaryDir empty;
    EXPECT_FALSE(LoadGermanQtTexts(*QCoreApplication::instance(), empty.path()));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Print") << "nothing loaded yet";
    // ASSERT ends the test here, since without the catalogue the lookups below would fail too.
    ASSERT_TRUE(LoadGermanQtTexts(*QCoreApplication::instance()))
        << "Qt's German catalogue qtbase_de.qm is missing (Debian: qt6-translations-l10n)";
    const struct {
        const char* context;
        const char* english;
        const char* german;
    } cases[] = {
        {"QPrintDialog", "Print", "Drucken"},
        {"QPrintDialog", "&Print", "&Drucken"},
        {"QPlatformTheme", "Cancel", "Abbrechen"},
        {"QPlatformTheme", "&Yes", "&Ja"},
        {"QFileDialog", "&Open", "&Öffnen"},
        {"QFileDialog", "Save As", "Speichern unter"},
    };
    // The "&" belongs to the lookup key, so "Print" and "&Print" are separate entries.
    for (const auto& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.english).toStdString(), c.german) << c.english;
}

} // namespace
} // namespace tirilo
