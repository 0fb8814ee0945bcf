#pragma once
// Steps of the start-up that the first user directory chosen in a run
// without one takes again, so that both say the same.

#include <string>

#include "platform/wintypes.h"

// The report file's start line with the program's version and revision.
void ReportStartLine();

// Reads the user list file; a failure becomes two report lines, no box.
void LoadUserList(LPCSTR file);

// Follows the message of a CAN library that cannot be loaded, in the box and
// as a report line: where the library is set (the settings file's path, the
// vendor's library).
inline constexpr const char* kCanLibraryHint =
    "Die CAN Bibliothek wird in <%s> eingestellt: Abschnitt [CAN], Eintrag Library=<Datei>. Ohne Eintrag "
    "wird %s geladen; Library=libkelvix_canlib_sim.so wählt das simulierte Messmodul.";

// Initialises the measurement with the configuration file (msg: the
// controller's message buffer). A failure is told in a box, "Fehler Open: %s",
// followed by where the CAN library is set when it could not be loaded, and,
// while no user directory is set, by what a new installation needs.
void InitMeasurement(std::string& msg, LPCSTR configFile);
