/*
 * Maps an errno value to a fixed German text through one switch, without consulting the locale or
 * any shared state.
 */
#include "SystemErrorText.h"

#include <cerrno>

namespace tirilo {

std::string SystemErrorText(int error)
{
    switch (error) {
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case ENOTDIR: return "Kein Verzeichnis";
    case EISDIR: return "Ist ein Verzeichnis";
    // Missing permission and a forbidden operation read the same to the user, so both numbers
    // share one text.
    case EACCES:
    case EPERM: return "Zugriff verweigert";
    case EROFS: return "Nur lesbares Dateisystem";
    case ENOSPC: return "Kein Platz mehr auf dem Datenträger";
    case EDQUOT: return "Speicherkontingent überschritten";
    case EFBIG: return "Datei zu groß";
    case EIO: return "Ein-/Ausgabefehler";
    case EEXIST: return "Existiert bereits";
    case ELOOP: return "Zu viele symbolische Verknüpfungen";
    case ENAMETOOLONG: return "Name zu lang";
    case EBUSY: return "Gerät oder Ressource belegt";
    case EMFILE:
    case ENFILE: return "Zu viele offene Dateien";
    case ENOMEM: return "Nicht genügend Speicher";
    case EXDEV: return "Verschieben auf ein anderes Dateisystem nicht möglich";
    // Keeps the number so that an unlisted error can still be identified; 0 also lands here and
    // gives "Systemfehler 0".
    default: return "Systemfehler " + std::to_string(error);
    }
}

} // namespace tirilo
