#pragma once
// What follows the choice of a user directory. A run that started without
// one (a new installation) lacks its report file, its user list and its
// measurement; the first directory chosen in such a run completes them, so
// that the program can be set up from inside. A run that was set up at start
// only points its paths and the settings store at the new directory.

#include <string>

// What the start of this run could not set up.
struct StartGaps {
  bool noReportFile = false;    // no report file named: the run's report lines go nowhere
  bool noUserListRead = false;  // no user list file read: the list is empty, the default password applies
  bool noMeasurement = false;   // the measurement not initialised: no configuration, no channels
};

// The gaps as the program's objects show them now.
StartGaps CurrentStartGaps();

// Asks before a folder that the program cannot write in becomes the user
// directory: its files could not be kept there. True when the folder takes
// files or the user wants it all the same.
bool AcceptUserDirectory(const std::string& folder);
inline constexpr const char* kUserDirNotWritable =
    "Das Verzeichnis <%s> kann nicht beschrieben werden: %s.\nReportfile, Optionen, Konfiguration und "
    "Benutzerliste k\xF6nnen dort nicht gespeichert werden.\n\nTrotzdem als Benutzer Verzeichnis verwenden?";

// Points the program at folder (an existing folder): the paths of its files,
// the settings store's "UserPath". Then, in this order, closes the gaps: names
// the report file in the folder and writes there what the run reported so
// far (or a start line); reads the folder's user list file when it
// has one (else the empty list and the default password stay); makes the
// folder's configuration file from templatePath when it has none (nothing is
// overwritten) and initialises the measurement with it, raising the
// controller's list and status flags. Failures are told as at the start.
void ApplyUserDirectory(const std::string& folder, const StartGaps& gaps, const std::string& templatePath);

// Copies the file at from into a new file at to, which must not exist. ""
// when copied; else why not, as it follows a file name in a German message
// (a partly written file is removed).
std::string CopyIntoNewFile(const std::string& from, const std::string& to);
