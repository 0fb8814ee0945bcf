#pragma once
// The system's error causes in the program's language: a message tells the
// user why in German, whatever language the system's own texts have.

#include <string>

// The cause of errno value err, Windows-1252, as it follows a file name or
// "Fehler:" ("Keine Berechtigung"); "Systemfehler <n>" for one without a text
// of its own.
std::string SystemErrorText(int err);
