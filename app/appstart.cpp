#include "app/appstart.h"

#include <memory>

#include "app/endline.h"
#include "app/mainfrm.h"
#include "app/quorin2010doc.h"
#include "app/quorin2010view.h"
#include "app/settingsstore.h"
#include "app/shellrules.h"
#include "app/singleinstance.h"
#include "app/startsteps.h"
#include "platform/msgbox.h"
#include "resources/menu_mainframe.h"
#include "settings/proginifile.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

AppRun& CurrentRun() {
  static AppRun s_run;
  return s_run;
}

CMainFrame* StartProgram(CSingleInstanceGuard& guard, const std::vector<std::string>& args) {
  CurrentRun() = AppRun{};

  if (guard.IsAnotherInstanceRunning()) {
    AfxMessageBox(guard.IsAnotherInstanceClosing() ? shelltext::kStillClosing : shelltext::kAlreadyRunning, MB_OK);
    return nullptr;
  }
  // Without the lock a second start could not be refused either.
  if (!guard.HoldsLock()) {
    AfxMessageBox(guard.GetLockProblem().c_str(), MB_OK | MB_ICONSTOP);
    return nullptr;
  }
  CurrentRun().guard = &guard;

  const std::string userPath = GetProfileString("Settings", "UserPath", "");
  if (!userPath.empty()) g_ProgIniFile.SetUserPath(userPath.c_str());

  // The switch only asks for the password once the window is up.
  const bool adminLogin = HasAdminSwitch(JoinCommandLine(args));

  // The base name of the program's files is the window title of the document template.
  const std::string templ = kDocTemplateString;
  g_ProgIniFile.SetBaseName(templ.substr(0, templ.find('\n')).c_str());
  g_ProgIniFile.BuildFileNames();

  if (g_ProgIniFile.GetUserPath()[0] != '\0') {
    g_LogFile.SetFileName(g_ProgIniFile.GetReportFile());
    if (g_ProgIniFile.CheckFile(g_ProgIniFile.GetOptionsFile()) < 0) {
      const std::string text = StrFormat(shelltext::kOptionsFileError, g_ProgIniFile.GetOptionsFile(),
                                         g_LogFile.TakeText().c_str());
      AfxMessageBox(text.c_str(), MB_OK);
    }
  }

  ReportStartLine();

  // The document, the frame with its bars and the view, and the view's
  // initial update, all before the window is shown.
  auto doc = std::make_unique<CQuorin2010Doc>();
  const std::string document = DocumentArgument(args);
  if (!(document.empty() ? doc->OnNewDocument() : doc->OnOpenDocument(document.c_str()))) return nullptr;
  auto* frame = new CMainFrame(std::move(doc));
  frame->InitialUpdateFrame();
  CurrentRun().columnSetsDefined = frame->GetView()->ColumnSetsDefined();

  frame->Show();
  frame->Update();
  if (adminLogin) frame->GetView()->OnAdminPassword();
  return frame;
}

int EndProgram() {
  // A view that never came to its end leaves the line to the end of the run.
  ReportEndLine();
  const char* options = g_ProgIniFile.GetOptionsFile();
  if (!CurrentRun().columnSetsDefined) return 0;
  const int saved = g_ProgIniFile.SaveOptions(options);
  if (saved < 0) {
    const char* format = saved == CProgIniFile::kKeptUnread ? kOptionsKeptUnread : kOptionsNotSaved;
    const std::string text = StrFormat(format, options, g_ProgIniFile.GetSaveFailureText().c_str());
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  return 0;
}
