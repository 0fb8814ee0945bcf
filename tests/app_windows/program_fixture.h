#pragma once
// The whole program in-process: its start-up on a user directory and a
// settings store in a temporary folder, the simulated module on the
// stand-in CAN library, message boxes and dialogs answered by the test.
//
// The program's clock and the module's clock run by hand, 100 ms per tick;
// before each tick the test waits until the CAN worker has carried every
// frame, so that a run follows simulated time only.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/appstart.h"
#include "app/mainfrm.h"
#include "app/quorin2010view.h"
#include "app/settingsstore.h"
#include "app/shelldialogs.h"
#include "app/singleinstance.h"
#include "can/canlibload.h"
#include "canlib_sim/canlib_sim.h"
#include "grid/templatedlg.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/manual_clock.h"
#include "support/sim_settle.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41, 250), "Europe/Berlin") {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldXdg_ = old;
    setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    canSimReset();
    canSimModuleUseManualClock(1);
    SetCanlibFileName(KELVIX_SIM_CANLIB);
    ResetGlobals();
  }

  ~ProgramTest() override {
    CloseProgram(true);
    ResetShellDialogs();
    ResetGlobals();
    canSimReset();
    if (oldXdg_) {
      setenv("XDG_CONFIG_HOME", oldXdg_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // The program's globals as a fresh process has them.
  static void ResetGlobals() {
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

  std::string UserDir() const { return dir_.file("user"); }
  std::string UserFile(const char* name) const { return UserDir() + "/" + name; }

  // A user directory with a configuration of `channels` channels on the
  // stand-in library and a user list; the settings store points at it.
  void PrepareUserDir(int channels, const std::vector<std::string>& users = {"Demo"}, bool withOptions = true) {
    std::filesystem::create_directories(UserDir() + "/data");
    std::string stp = "[CAN]\r\nInterface=\r\nBaudrate=250kBaud\r\n[Measure]\r\nSamplingrate[s]=1\r\nAverageCount=3\r\n";
    for (int n = 1; n <= channels; ++n) {
      stp += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(100 + n) + "\r\nName=Kanal " +
             std::to_string(n) + "\r\nUnit=\xB0" + "C\r\nPt100=100.0\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(UserFile("KELVIX.STP"), stp));
    std::string usr;
    for (std::size_t i = 0; i < users.size(); ++i) {
      usr += "[USER-" + std::to_string(i + 1) + "]\r\nShortName=" + users[i] + "\r\nDataDir=" + UserDir() +
             "/data\r\nDataName=&CH_&HH&MI&SS.dat\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(UserFile("KELVIX.USR"), usr));
    if (withOptions) {
      ASSERT_TRUE(WriteFileBytes(UserFile("KELVIX.OPT"), ""));
    }
    ASSERT_TRUE(WriteProfileString("Settings", "UserPath", UserDir().c_str()));
  }

  // Starts the program as the application does; the shown main frame or nullptr.
  CMainFrame* Start(std::vector<std::string> args = {"/opt/kelvix/kelvix"}) {
    guard_.reset();  // the earlier run's lock goes first
    guard_ = std::make_unique<CSingleInstanceGuard>(kSingleInstanceName, dir_.path().c_str());
    frame_ = StartProgram(*guard_, args);
    return frame_;
  }
  CQuorin2010View* View() const { return frame_ != nullptr ? frame_->GetView() : nullptr; }

  // Closes the main window (force: as the desktop's log-off does) and lets
  // wx destroy it. True when it went.
  bool CloseProgram(bool force) {
    if (frame_ == nullptr) return true;
    frame_->Close(force);
    wxTheApp->ProcessIdle();
    if (!TopWindowGone()) return false;
    frame_ = nullptr;
    return true;
  }
  static bool TopWindowGone() {
    for (wxWindow* w : wxTopLevelWindows) {
      if (dynamic_cast<CMainFrame*>(w) != nullptr) return false;
    }
    return true;
  }

  // One tick of the view's timer, 100 ms of both clocks after it. The records
  // of the tick are on disk before the next one, as the record writer's thread
  // has them there within a tick on a sound disk.
  void Tick() {
    SimTick(g_Measure, [this] { View()->OnTimer(); });
    g_Measure.m_RecordWriter.Flush();
  }
  bool TickUntil(const std::function<bool()>& cond, int limit = 600) {
    for (int i = 0; i < limit && !HasFatalFailure(); ++i) {
      if (cond()) return true;
      Tick();
    }
    return cond();
  }

  wxColour FieldColour(int id) const { return View()->Item(id)->GetBackgroundColour(); }
  bool HasOwnColour(int id) const { return View()->Item(id)->UseBackgroundColour(); }

  TempDir dir_;
  ManualClockScope clock_;
  ScriptedMessageBoxes boxes_;
  std::unique_ptr<CSingleInstanceGuard> guard_;
  CMainFrame* frame_ = nullptr;
  std::optional<std::string> oldXdg_;
};
