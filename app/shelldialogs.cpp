/*
 * Fills the ShellDialogs table with the program's real dialogs and choosers, and keeps one shared
 * instance of it that callers may overwrite and ResetShellDialogs restores. Three small wrappers
 * fit CPathDialog, CDlgGridSetup and wxFileDialog to the table's signatures.
 */
#include "app/shelldialogs.h"

#include <wx/filedlg.h>

#include "app/dialogs/aboutdlg.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/pathdialog.h"
#include "grid/gridsetup.h"
#include "app/shellrules.h"
#include "grid/templatedlg.h"
#include "grid/wxtext.h"
#include "tools_source/pathcheck.h"

namespace {

int ChooseFolder(const std::string& caption, const std::string& title, const std::string& startFolder,
                 std::string* chosen) {
  CPathDialog dlg(caption.c_str(), title.c_str(), startFolder.c_str(), nullptr);
  // Any result other than 1 counts as cancelled, and *chosen is then left untouched.
  if (dlg.DoModal() != 1) return -1;
  if (chosen != nullptr) *chosen = dlg.GetPath();
  return 1;
}

int GridSetup(CGridColInfo* set, const std::string& tableName) {
  CDlgGridSetup dlg(nullptr);
  return dlg.DoModal(set, tableName.c_str());
}

int ChooseFile(wxWindow* parent, const std::string& title, const std::string& filter, const std::string& defaultExt,
               const std::string& initialDir, const std::string& initialFile, std::string* chosen) {
  wxFileDialog dlg(parent, ToWx(title), PathToWx(initialDir), PathToWx(initialFile), ToWx(WxFilterOf(filter.c_str())),
                   wxFD_OPEN);
  (void)defaultExt;  // an opened file keeps the name it has
  if (dlg.ShowModal() != wxID_OK) return kIdCancel;
  std::string path;
  // A path that PathFromWx refuses is reported through TellUnstorablePath and counts as a cancel.
  if (!PathFromWx(dlg.GetPath(), &path)) {
    pathcheck::TellUnstorablePath(path.c_str());
    return kIdCancel;
  }
  // An empty path also counts as a cancel, so *chosen is set only together with kIdOk.
  if (path.empty()) return kIdCancel;
  if (chosen != nullptr) *chosen = path;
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
  d.chooseFolder = ChooseFolder;
  d.chooseFile = ChooseFile;
  d.gridSetup = GridSetup;
  return d;
}

}  // namespace

ShellDialogs& Dialogs() {
  // A function-local static, built once on the first call.
  static ShellDialogs s_dialogs = ProgramDialogs();
  return s_dialogs;
}

// Assigns the whole table, which undoes every member that a caller swapped in.
void ResetShellDialogs() { Dialogs() = ProgramDialogs(); }
