/*
 * Writes the report file's start line, reads the user list and initialises the measurement. Each
 * step reports its failure through the report file; a failed initialisation is also told in a
 * message box with hints about what to set. The steps are run at start and again for the first
 * user directory chosen in a run that had none.
 */
#include "app/startsteps.h"

#include "app/programsettings.h"
#include "app/shellrules.h"
#include "can/canlibload.h"
#include "measure/qorn_meas.h"
#include "platform/msgbox.h"
#include "resources/version.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

namespace {

void ReportLine(const std::string& text) { g_LogFile.Report(0, text.c_str(), 0, nullptr); }

}  // namespace

void ReportStartLine() {
  ReportLine(StrFormat(shelltext::kStartLine, GetVersionText().c_str(), GetRevisionText().c_str()));
}

void LoadUserList(LPCSTR file) {
  // Load gives 0 on success. On any other result, the list's error text, fetched with Take,
  // follows the error line as its detail.
  if (g_UserList.Load(file) == 0) return;
  ReportLine(shelltext::kUserLoadError);
  ReportLine(StrFormat(shelltext::kDetail, g_UserList.Take().c_str()));
}

void InitMeasurement(std::string& msg, LPCSTR configFile) {
  // Init gives 1 on success. On any other result, msg is replaced by the open error carrying the
  // measurement's own error text.
  if (g_Measure.Init(msg, configFile) == 1) return;
  msg = StrFormat(shelltext::kOpenError, g_Measure.Take().c_str());
  // The configuration was read, so the failure lies with the CAN library.
  if (g_Measure.IsInitialized() && GetCanlibLoadError()[0] != '\0') {
    const std::string hint = StrFormat(kCanLibraryHint, ProgramSettingsPath().c_str(), kCanlibFileName);
    ReportLine(hint);
    // Adds one newline when msg already ends with one, else two, so that a single blank line
    // stands before the hint.
    msg += (msg.back() == '\n' ? "\n" : "\n\n") + hint;
  }
  // An empty user path means that no user directory is set.
  if (g_ProgIniFile.GetUserPath()[0] == '\0') msg += shelltext::kFirstStartHint;
  AfxMessageBox(msg.c_str(), MB_OK);
}
