#pragma once
// The whole program in-process on a running wxWidgets, as the window tests
// and the view benchmark run it: the start as the application does it and
// the close; with them come a user directory that the settings store points
// at (support/program_user_dir.h) and the globals as a fresh process has
// them (support/program_globals.h). The settings store (XDG_CONFIG_HOME), the
// clocks, the message boxes and the CAN library are the caller's to set.

#include <wx/app.h>
#include <wx/toplevel.h>

#include <memory>
#include <string>
#include <vector>

#include "app/appstart.h"
#include "app/mainfrm.h"
#include "app/singleinstance.h"
#include "measure/qorn_meas.h"
#include "support/program_globals.h"
#include "support/program_user_dir.h"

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
