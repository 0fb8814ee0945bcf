#pragma once
// The program's start and end on a running wxWidgets: the steps of the
// application's start-up up to the shown main window, and the options save
// at the end. The wx application calls these; tests drive them in-process.

#include <string>
#include <vector>

class CMainFrame;
class CSingleInstanceGuard;

// What this run did that its end depends on.
struct AppRun {
  // The main view defined the four column sets; only then the options file
  // is rewritten at the end.
  bool columnSetsDefined = false;
  // The single-instance lock that the start took: the close marks it.
  CSingleInstanceGuard* guard = nullptr;
};
AppRun& CurrentRun();

// The start-up with the command line (args[0] the program): the single
// instance, the user directory from the settings store, the file paths, the
// report file and its start line, the document with the main frame and the
// view, and the shown window; with "/ADMIN" the administrator login follows.
// The shown main frame, or nullptr when the program ends at once.
CMainFrame* StartProgram(CSingleInstanceGuard& guard, const std::vector<std::string>& args);

// The end of the run, after the main window is gone: saves the options when
// the column sets were defined, and tells in a box when that failed or an
// options file that could not be read was kept. The process exit code.
int EndProgram();
inline constexpr const char* kOptionsNotSaved =
    "Die Einstellungen der Tabellen konnten nicht gespeichert werden: Optionsfile <%s> %s";
inline constexpr const char* kOptionsKeptUnread =
    "Die Einstellungen der Tabellen aus dieser Sitzung werden nicht gespeichert: Optionsfile <%s> war beim "
    "Start %s und bleibt unver\xE4ndert.";
