#pragma once
// Decisions of the program shell that need no window: the command line, the
// access lock, the status texts, the active-user entry and the column sets of
// the four tables. The frame and the view show what these decide.

#include <string>
#include <vector>

#include "platform/wintypes.h"

class CProgIniFile;

// Texts of the shell's message boxes and status fields.
namespace shelltext {
inline constexpr const char* kAlreadyRunning = "QUORIN2010 läuft bereits !";
// The earlier run's window is gone, but it still writes its data files'
// last records: the start waits for it, and tells when it waited in vain.
inline constexpr const char* kWaitForClosing = "Das vorige Programm schließt noch seine Datenfiles - bitte warten ...";
inline constexpr const char* kStillClosing =
    "Das vorige Programm schließt noch seine Datenfiles - bitte in einigen Sekunden erneut starten !";
inline constexpr const char* kLockRefused =
    "Programm Start nicht möglich - die Sperre gegen einen zweiten Start kann nicht gesetzt werden: %s!";
inline constexpr const char* kLockFileNotOpened = "Sperrdatei <%s> von Benutzer <%s> kann nicht geöffnet werden";
inline constexpr const char* kLockFileNotLocked = "Sperrdatei <%s> von Benutzer <%s> kann nicht gesperrt werden";
inline constexpr const char* kLockFileIsLink = "Sperrdatei <%s> ist ein symbolischer Link von Benutzer <%s>";
inline constexpr const char* kLockFileNoFile = "Sperrdatei <%s> von Benutzer <%s> ist keine Datei";
inline constexpr const char* kLockFileNotCreated = "Sperrdatei <%s> kann nicht angelegt werden";
inline constexpr const char* kOptionsFileError =
    "Fehler bei Laden Programm INI File <%s> - Fehler: %s - Default Werte gesetzt!";
inline constexpr const char* kStartLine = "\nProgramm Start - %s - %s - ";
inline constexpr const char* kMeasRunningNoClose = "Messung läuft ! Programm kann nicht beendet werden !";
inline constexpr const char* kReallyQuit = "Programm wirklich beenden J/N ?";
inline constexpr const char* kStopByUser = "Programm Stop durch User: ";
inline constexpr const char* kMeasOff = "Messung Aus";
inline constexpr const char* kMeasStopped = "Messung AUS";
inline constexpr const char* kMeasOn = "Messung Ein (%d Kanäle)";
// While files fail the field names them instead: the whole of both would
// not fit the field, and the table shows which channels still record.
inline constexpr const char* kMeasOneFailing = "Schreibfehler: 1 Kanal";
inline constexpr const char* kMeasFailing = "Schreibfehler: %d Kanäle";
// Files whose disk does not answer, as the rows say ("Datenträger antwortet
// nicht", which the field cannot hold whole with a count); failures go first.
inline constexpr const char* kMeasOneHung = "Keine Antwort: 1 Kanal";
inline constexpr const char* kMeasHung = "Keine Antwort: %d Kanäle";
// Files whose disk answers again, but has not kept pace for long ("Datenträger
// verzögert" in their rows).
inline constexpr const char* kMeasOneLate = "Verzögert: 1 Kanal";
inline constexpr const char* kMeasLate = "Verzögert: %d Kanäle";
inline constexpr const char* kUserLoadError = "Fehler bei Lesen der User Parameter";
inline constexpr const char* kDetail = "Detail: %s";
inline constexpr const char* kOpenError = "Fehler Open: %s";
// Follows the start's message while no user directory is set: what a new
// installation needs before it can measure.
inline constexpr const char* kFirstStartHint =
    "\n\nNoch kein Benutzer Verzeichnis gewählt: bitte unter \"Einstellungen / Administrator Passwort "
    "eingeben\" anmelden und unter \"Einstellungen / Benutzer Verzeichnis auswählen\" das Verzeichnis "
    "wählen. Es erhält eine Konfiguration aus der Vorlage.";
inline constexpr const char* kNoAdmin =
    "Die Funktion ist gesperrt - Sie haben keine Admin Rechte - Bitte zuerst Passwort eingeben unter "
    "Einstellungen/Administrator...";
inline constexpr const char* kStopFirst = "Die Funktion ist gesperrt - Bitte zuerst die Messung stoppen";
inline constexpr const char* kLoginOk = "Anmeldung erfolgreich! Administrator Freigabe für 30 Minuten";
inline constexpr const char* kLoginFailed = "Passwort ungültig";
inline constexpr const char* kNoActiveUser = "Kein aktiver User gesetzt! Start/Stop nicht möglich!";
inline constexpr const char* kUserDirCaption = "Benutzer Verzeichnis auswählen...";
inline constexpr const char* kConfigFileTitle = "KelVIX Konfigurations File auswählen...";
inline constexpr const char* kConfigFileFilter = "Konfig (*.stp)|*.stp|all files|*.*||";
inline constexpr const char* kResultTableName = "Tabelle Setup Ergebnis";
inline constexpr const char* kAskDeleteReport = "Reportfile <%s> löschen ?";
inline constexpr const char* kReportMissing = "Reportfile <%s> existiert nicht!";
inline constexpr const char* kReportDeleteFailed = "Fehler bei Report-File Löschen";
// The report file, the viewer program tried.
inline constexpr const char* kNoViewer =
    "Reportfile <%s> kann nicht angezeigt werden: kein Anzeigeprogramm gefunden (versucht: <%s>). "
    "Ein anderes Anzeigeprogramm kann mit der Umgebungsvariablen KELVIX_TEXT_VIEWER gewählt werden.";
// The report file, the viewer that started and failed, how it ended (ViewerEndText).
inline constexpr const char* kViewerFailed =
    "Reportfile <%s> kann nicht angezeigt werden: Anzeigeprogramm <%s> %s. "
    "Ein anderes Anzeigeprogramm kann mit der Umgebungsvariablen KELVIX_TEXT_VIEWER gewählt werden.";
inline constexpr const char* kAskResetErrors =
    "Es sind <%d> Fehler aufgetreten. Details siehe Logfile. Fehler Flag löschen ?";
inline constexpr const char* kNoErrors = "Es sind keine Fehler aufgetreten";
inline constexpr const char* kOpenDocFailed = "Fehler beim Öffnen des Dokuments.";
}  // namespace shelltext

// The switch "/ADMIN": found anywhere after the command line's first
// character, in this letter case.
bool HasAdminSwitch(const std::string& commandLine);
// The command line as one text: the program and its arguments, joined by blanks.
std::string JoinCommandLine(const std::vector<std::string>& args);
// The first argument after the program that names a document to open; "" for
// none. Flags begin with "-". A switch ("/" and one word, no further "/") is
// skipped unless it names an existing file; the administrator switch is never
// a document. Any other argument is the document, whether or not it can be
// opened: opening it tells the user.
std::string DocumentArgument(const std::vector<std::string>& args);

// The access lock of the commands that change where the program keeps its
// files: the message that refuses the command, or nullptr when it may run.
// Mode 1 also refuses while the module measures.
const char* AccessLockMessage(bool admin, bool measuring, int mode);

// The measurement status field's text after a status change; failing: the
// running channels whose data file can no longer be written; hung: the
// channels whose data file's disk does not answer, also stopped ones whose
// last values wait for it; late: the channels whose disk answers again but
// has not kept pace for long, also stopped ones whose file is not closed.
std::string MeasStatusText(int runningChannels, int failingChannels = 0, int hungChannels = 0,
                           int lateChannels = 0);
// The field shows a fault in red.
inline bool MeasStatusIsFault(int failingChannels, int hungChannels, int lateChannels) {
  return failingChannels + hungChannels + lateChannels > 0;
}

// The entry of the active-user box that equals name, ignoring the case of its
// letters (one that equals it also in case comes first); -1 when none does.
int FindUserEntry(const std::vector<std::string>& entries, LPCSTR name);

// Defines the four column sets of the tables (names, row headings, columns,
// fixed columns), each from empty.
void DefineColumnSets(CProgIniFile& ini);

// Where a file chooser opens for the file at currentPath: its folder and
// bare name. Without a path, or when its folder is gone, the first existing
// of the fallback folders, and no name.
struct ChooserStart {
  std::string folder;
  std::string name;
};
ChooserStart ChooserStartFor(const std::string& currentPath, const std::vector<std::string>& fallbackFolders);

// A file chooser's filter in wx's form: the "|" pairs without the empty
// pair that ends the framework's form.
std::string WxFilterOf(const char* filter);
