/*
 * Words the message about unreadable settings and carries out the answer. The store is asked first
 * whether the root can be put aside, which decides between a plain notice and a question; only a
 * yes to the question changes the store.
 */
#include "DamagedSettings.h"

#include "system/Dialogs.h"
#include "base/Errors.h"

namespace tirilo {

std::string DamagedSettingsText(const std::string& failure, bool canStartAfresh)
{
    // A full stop is added right after `failure`, so it should arrive without one.
    std::string text = "Tirilo kann seine Einstellungen nicht lesen:\n" + failure
        + ".\n\nDie Lieder spielen trotzdem, aber Tirilo merkt sich nichts, "
          "zum Beispiel nicht das gewählte Gerät für die Musik.\n\n";
    if (canStartAfresh)
        return text + "Mit »" + FreshStartButton
            + "« legt Tirilo neue Einstellungen an. Die alte Datei bleibt daneben als Kopie mit dem "
              "heutigen Datum erhalten.\nMit »"
            + KeepButton + "« bleibt alles, wie es ist; Tirilo fragt beim nächsten Start wieder.";
    return text + "Bitte prüfen Sie den genannten Ordner: Er muss ein Ordner sein, in den Sie schreiben "
                  "dürfen. Danach starten Sie Tirilo neu.";
}

bool OfferFreshSettings(IDialogs& dialogs, ISettingsStore& store, TRegRoot root, const std::string& failure)
{
    // False covers both this case and a declined offer; in neither was the root begun anew.
    if (!store.CanStartAfresh(root)) {
        dialogs.ShowException(DamagedSettingsText(failure, false));
        return false;
    }
    if (!dialogs.Ask(DamagedSettingsCaption, DamagedSettingsText(failure, true), FreshStartButton, KeepButton))
        return false;
    std::string keptAs, error;
    // After a yes, failure is thrown rather than returned, so the caller cannot mistake it for a
    // refusal.
    if (!store.StartAfresh(root, keptAs, error))
        throw ERegistryException("Die Einstellungen können nicht neu angelegt werden: " + error);
    return true;
}

} // namespace tirilo
