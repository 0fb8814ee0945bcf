#pragma once
// The program's global single objects as a fresh process has them, for the
// tests and benchmarks that run the application library in-process
// (support/app_globals.cpp defines them).

#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

inline void ResetProgramGlobals() {
  g_LogFile = CLogFile();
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
