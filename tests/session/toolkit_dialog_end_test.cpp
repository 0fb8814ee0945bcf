// The end of the session while a dialog that the desktop's toolkit shows for
// the program is open: the print dialog and the page setup, which GTK runs
// in a loop of its own, the print preview, a frame of its own (also with the
// print dialog opened from it), and the file choosers. SIGTERM ends the
// program as it does with the program's own dialogs: at once, with exit code
// 0, its options saved and its report file telling why.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "installed_program.h"

namespace {

// The print dialog as GTK names it, in English or German.
const char kPrintDialog[] = "^(Print|Drucken)$";

struct OpenCase {
  const char* name;
  bool administrator;  // the choosers need the right
  // Opens the dialog from the main window; the dialog's window, "" when it
  // did not show.
  std::function<std::string(ProgramRun& run, const std::string& main)> open;
};

// "Datei" and the entry of that mnemonic.
bool FromFileMenu(ProgramRun& run, const std::string& main, const std::string& key) {
  // The menu takes the keyboard before it shows.
  return KeysInto(main, {"alt+d"}) && !run.WaitForPopup().empty() && Keys({key});
}

// "Einstellungen", the fifth menu, has no mnemonic: from "Datei" to the
// right, and up from its first entry to the entry that many from its end.
bool FromSettingsMenu(ProgramRun& run, const std::string& main, int fromEnd) {
  if (!KeysInto(main, {"alt+d"}) || run.WaitForPopup().empty()) return false;
  std::vector<std::string> keys{"Right", "Right", "Right", "Right"};
  for (int i = 0; i < fromEnd; ++i) keys.push_back("Up");
  keys.push_back("Return");
  return Keys(keys);
}

const OpenCase kCases[] = {
    {"Print", false,
     [](ProgramRun& run, const std::string& main) {
       return KeysInto(main, {"ctrl+p"}) ? run.WaitForWindow(kPrintDialog) : "";
     }},
    {"PageSetup", false,
     [](ProgramRun& run, const std::string& main) {
       return FromFileMenu(run, main, "e") ? run.WaitForWindow("^Seiten-Einstellungen$") : "";
     }},
    {"Preview", false,
     [](ProgramRun& run, const std::string& main) {
       return FromFileMenu(run, main, "t") ? run.WaitForWindow("^Seitenansicht$") : "";
     }},
    {"PrintFromPreview", false,
     [](ProgramRun& run, const std::string& main) -> std::string {
       if (!FromFileMenu(run, main, "t")) return "";
       const std::string preview = run.WaitForWindow("^Seitenansicht$");
       // The printer button, first in the preview's bar.
       if (preview.empty() || !ClickAt(preview, 28, 22)) return "";
       return run.WaitForWindow(kPrintDialog);
     }},
    {"ConfigFileChooser", true,
     [](ProgramRun& run, const std::string& main) {
       return FromSettingsMenu(run, main, 1) ? run.WaitForWindow("^KelVIX Konfigurations File ausw.*hlen\\.\\.\\.$") : "";
     }},
    {"FolderChooser", true,
     [](ProgramRun& run, const std::string& main) {
       return FromSettingsMenu(run, main, 2) ? run.WaitForWindow("^Benutzer Verzeichnis ausw.*hlen\\.\\.\\.$") : "";
     }},
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class ToolkitDialogEnd : public InstalledProgramTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ToolkitDialogEnd, SigtermEndsTheProgram) {
  const OpenCase& c = GetParam();
  std::string main;
  if (c.administrator) {
    main = StartAsAdministrator();
  } else {
    main = Start().WaitForWindow("^Unbenannt - KELVIX$");
  }
  ASSERT_NE(main, "") << Output();
  ASSERT_NE(c.open(*program_, main), "") << "the dialog did not show";
  EndsWithZero();
  EndedBySessionEnd();
}

INSTANTIATE_TEST_SUITE_P(Open, ToolkitDialogEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

}  // namespace
