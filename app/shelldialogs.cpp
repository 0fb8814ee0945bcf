#include "app/shelldialogs.h"

#include <wx/filedlg.h>

#include "app/dialogs/aboutdlg.h"
#include "app/dialogs/dialogs.h"
#include "app/shellrules.h"
#include "grid/templatedlg.h"
#include "grid/wxtext.h"
#include "platform/msgbox.h"

namespace {

int NotYet(const char* title) {
  AfxMessageBox((std::string("Der Dialog \"") + title + "\" folgt in einem späteren Schritt.").c_str(),
                MB_OK | MB_ICONINFORMATION);
  return kIdCancel;
}

int ChooseFile(wxWindow* parent, const std::string& title, const std::string& filter, const std::string& defaultExt,
               const std::string& initialDir, const std::string& initialFile, std::string* chosen) {
  wxFileDialog dlg(parent, ToWx(title), ToWx(initialDir), ToWx(initialFile), ToWx(WxFilterOf(filter.c_str())),
                   wxFD_OPEN);
  (void)defaultExt;  // an opened file keeps the name it has
  if (dlg.ShowModal() != wxID_OK) return kIdCancel;
  if (chosen != nullptr) *chosen = FromWx(dlg.GetPath());
  return kIdOk;
}

ShellDialogs ProgramDialogs() {
  ShellDialogs d;
  d.setMeas = RunSetMeasDialog;
  d.hardware = RunHardwareDialog;
  d.options = RunOptionsDialog;
  d.password = RunPasswordDialog;
  d.startStop = RunStartStopDialog;
  d.measChan = RunMeasChanDialog;
  d.userList = RunUserListDialog;
  d.about = RunAboutDialog;
  d.chooseFolder = [](const std::string&, const std::string&, const std::string&, std::string*) {
    NotYet("Benutzer Verzeichnis auswählen...");
    return -1;
  };
  d.chooseFile = ChooseFile;
  d.gridSetup = [](CGridColInfo*, const std::string&) { return NotYet("Tabelle Setup"); };
  return d;
}

}  // namespace

ShellDialogs& Dialogs() {
  static ShellDialogs s_dialogs = ProgramDialogs();
  return s_dialogs;
}

void ResetShellDialogs() { Dialogs() = ProgramDialogs(); }
