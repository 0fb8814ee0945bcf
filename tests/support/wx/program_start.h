#pragma once
// The whole program in-process on a running wxWidgets, as the window tests
// and the view benchmark run it: a user directory that the settings store
// points at, the start as the application does it, the close, and the
// program's globals as a fresh process has them. The settings store
// (XDG_CONFIG_HOME), the clocks, the message boxes and the CAN library are
// the caller's to set.

#include <wx/app.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/appstart.h"
#include "app/mainfrm.h"
#include "app/settingsstore.h"
#include "app/singleinstance.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

// The program's globals as a fresh process has them.
inline void ResetProgramGlobals() {
  g_LogFile.SetFileName("");
  g_LogFile.ResetErrors();
  g_ProgIniFile.SetUserPath("");
  g_ProgIniFile.SetReportFile("");
  g_ProgIniFile.SetOptionsFile("");
  g_ProgIniFile.SetConfigFile("");
  g_ProgIniFile.SetUserListFile("");
  g_ProgIniFile.SetAdmin(FALSE);
  g_UserList.ClearActiveUser();
  g_UserList.RemoveAll();
  g_UserList.ClearHeader();
  g_Measure.Exit();
  g_Measure.m_ChanList.DeleteAll();
  g_Measure.m_CmdSeq.Reset();
  g_Measure.SetDefaults();
}

// A user directory at userDir: a configuration of `channels` channels on the
// first CAN channel, the users (data files in userDir/data) and, withOptions,
// an empty options file; the settings store points at it. False when a file
// could not be written.
inline bool PrepareProgramUserDir(const std::string& userDir, int channels, const std::vector<std::string>& users,
                                  bool withOptions) {
  std::error_code ec;
  std::filesystem::create_directories(userDir + "/data", ec);
  auto write = [&userDir](const char* name, const std::string& bytes) {
    std::ofstream out(userDir + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return static_cast<bool>(out);
  };
  std::string stp = "[CAN]\r\nInterface=\r\nBaudrate=250kBaud\r\n[Measure]\r\nSamplingrate[s]=1\r\nAverageCount=3\r\n";
  for (int n = 1; n <= channels; ++n) {
    stp += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(100 + n) + "\r\nName=Kanal " +
           std::to_string(n) + "\r\nUnit=\xB0" + "C\r\nPt100=100.0\r\n";
  }
  std::string usr;
  for (std::size_t i = 0; i < users.size(); ++i) {
    usr += "[USER-" + std::to_string(i + 1) + "]\r\nShortName=" + users[i] + "\r\nDataDir=" + userDir +
           "/data\r\nDataName=&CH_&HH&MI&SS.dat\r\n";
  }
  return write("KELVIX.STP", stp) && write("KELVIX.USR", usr) && (!withOptions || write("KELVIX.OPT", "")) &&
         WriteProfileString("Settings", "UserPath", userDir.c_str());
}

// Starts the program as the application does, with its single-instance lock
// in lockDir (the earlier run's lock goes first); the shown main frame or
// nullptr.
inline CMainFrame* StartProgramInProcess(std::unique_ptr<CSingleInstanceGuard>& guard, const std::string& lockDir,
                                         const std::vector<std::string>& args) {
  guard.reset();
  guard = std::make_unique<CSingleInstanceGuard>(kSingleInstanceName, lockDir.c_str());
  return StartProgram(*guard, args);
}

inline bool MainFrameGone() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (dynamic_cast<CMainFrame*>(w) != nullptr) return false;
  }
  return true;
}

// Closes the main window (force: as the desktop's log-off does) and lets wx
// destroy it. True, and frame nullptr, when it went.
inline bool CloseProgramInProcess(CMainFrame*& frame, bool force) {
  if (frame == nullptr) return true;
  frame->Close(force);
  wxTheApp->ProcessIdle();
  if (!MainFrameGone()) return false;
  frame = nullptr;
  return true;
}
