// Entry point of the data logger. The window program is still to come; until
// then this only says so.
#include <cstdio>

#include "app/programsettings.h"

int main() {
  ApplyProgramSettings(LoadProgramSettings(ProgramSettingsPath()));
  std::puts("KELVIX Temperatur-Datenlogger: das Programmfenster folgt in einem späteren Schritt.");
  std::puts("Bis dahin prüft 'bash scripts/test.sh' die Messlogik.");
  return 0;
}
