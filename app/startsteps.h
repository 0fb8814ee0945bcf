#pragma once
// Steps of the start-up that the first user directory chosen in a run
// without one takes again, so that both say the same.

#include <string>

#include "platform/wintypes.h"

// The report file's start line with the program's version and revision.
void ReportStartLine();

// Reads the user list file; a failure becomes two report lines, no box.
void LoadUserList(LPCSTR file);

// Initialises the measurement with the configuration file (msg: the
// controller's message buffer). A failure is told in a box, "Fehler Open: %s",
// followed, while no user directory is set, by what a new installation needs.
void InitMeasurement(std::string& msg, LPCSTR configFile);
