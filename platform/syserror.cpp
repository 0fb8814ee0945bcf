#include "platform/syserror.h"

#include <cerrno>

std::string SystemErrorText(int err) {
  switch (err) {
    case EPERM: return "Vorgang nicht erlaubt";
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case EIO: return "Ein-/Ausgabefehler des Datentr\xE4gers";
    case ENXIO: return "Ger\xE4t oder Adresse nicht vorhanden";
    case EBADF: return "Ung\xFCltiger Dateizugriff";
    case ENOMEM:
    case ENOBUFS: return "Nicht gen\xFCgend Speicher";
    case EACCES: return "Keine Berechtigung";
    case EBUSY: return "Ger\xE4t oder Datei belegt";
    case EEXIST: return "Datei existiert bereits";
    case EXDEV: return "Nicht \xFC" "ber Datentr\xE4ger hinweg m\xF6glich";
    case ENODEV: return "Ger\xE4t nicht vorhanden";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Verzeichnis";
    case EISDIR: return "Ist ein Verzeichnis";
    case EINVAL: return "Ung\xFCltiges Argument";
    case ENFILE:
    case EMFILE: return "Zu viele offene Dateien";
    case ETXTBSY: return "Datei ist in Benutzung";
    case EFBIG: return "Maximale Dateigr\xF6\xDF" "e erreicht";
    case ENOSPC: return "Datentr\xE4ger voll";
    case EROFS: return "Datentr\xE4ger schreibgesch\xFCtzt";
    case EMLINK: return "Zu viele Verkn\xFCpfungen";
    case EPIPE: return "Verbindung unterbrochen";
    case ENAMETOOLONG: return "Name zu lang";
    case ENOTEMPTY: return "Verzeichnis nicht leer";
    case ELOOP: return "Zu viele Ebenen symbolischer Links";
    case EDQUOT: return "Speicherplatz des Benutzers ersch\xF6pft";
    case ESTALE: return "Datei auf dem Netzlaufwerk nicht mehr g\xFCltig";
    case EAGAIN: return "Vor\xFC" "bergehend nicht verf\xFC" "gbar";
    case EINTR: return "Unterbrochen";
    case ETIMEDOUT: return "Zeit\xFC" "berschreitung";
    default: return "Systemfehler " + std::to_string(err);
  }
}
