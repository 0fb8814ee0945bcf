#pragma once
// The whole program in-process: its start-up on a user directory and a
// settings store in a temporary folder, the simulated module on the
// stand-in CAN library, message boxes and dialogs answered by the test.
//
// The program's clock and the module's clock run by hand, 100 ms per tick;
// before each tick the test waits until the CAN worker has carried every
// frame, so that a run follows simulated time only.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/appstart.h"
#include "app/mainfrm.h"
#include "app/quorin2010view.h"
#include "app/sessionend.h"
#include "app/settingsstore.h"
#include "app/shelldialogs.h"
#include "app/singleinstance.h"
#include "can/canlibload.h"
#include "canlib_sim/canlib_sim.h"
#include "grid/templatedlg.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/env_scope.h"
#include "support/held_flush.h"
#include "support/manual_clock.h"
#include "support/scripted_msgbox.h"
#include "support/sim_settle.h"
#include "support/temp_dir.h"
#include "support/wx/program_start.h"
#include "tools_source/logfile.h"

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41, 250), "Europe/Berlin") {
    canSimReset();
    canSimModuleUseManualClock(1);
    SetCanlibFileName(KELVIX_SIM_CANLIB);
    ResetProgramGlobals();
  }

  ~ProgramTest() override {
    CloseProgram(true);
    ResetShellDialogs();
    ResetProgramGlobals();
    canSimReset();
  }

  std::string UserDir() const { return dir_.file("user"); }
  std::string UserFile(const char* name) const { return UserDir() + "/" + name; }

  // A user directory with a configuration of `channels` channels on the
  // stand-in library and a user list; the settings store points at it.
  void PrepareUserDir(int channels, const std::vector<std::string>& users = {"Demo"}, bool withOptions = true) {
    ASSERT_TRUE(PrepareProgramUserDir(UserDir(), channels, users, withOptions));
  }

  // The user's options file with these sets, made unreadable (mode 0200):
  // its path. Reading it fails only under a PermissionBitsHold.
  std::string WriteUnreadableOptions(const std::string& sets) {
    const std::string options = UserFile("KELVIX.OPT");
    EXPECT_TRUE(WriteFileBytes(options, sets));
    EXPECT_EQ(::chmod(options.c_str(), 0200), 0);
    return options;
  }

  // Starts the program as the application does; the shown main frame or nullptr.
  CMainFrame* Start(std::vector<std::string> args = {"/opt/kelvix/kelvix"}) {
    frame_ = StartProgramInProcess(guard_, dir_.path(), args);
    return frame_;
  }
  CQuorin2010View* View() const { return frame_ != nullptr ? frame_->GetView() : nullptr; }

  // The session's end closes the main window; true when it went.
  bool EndClosesTheFrame(CSessionEnd& end) {
    if (!end.CloseMainWindow()) return false;
    wxTheApp->ProcessIdle();
    if (!MainFrameGone()) return false;
    frame_ = nullptr;
    return true;
  }

  // Closes the main window (force: as the desktop's log-off does) and lets
  // wx destroy it. True when it went.
  bool CloseProgram(bool force) { return CloseProgramInProcess(frame_, force); }

  // One tick of the view's timer, 100 ms of both clocks after it. The records
  // of the tick are on disk before the clocks move, as the record writer's
  // thread has them there within a tick on a sound disk; a disk that the
  // test holds keeps them.
  void Tick() { SimTick(g_Measure, [this] { View()->OnTimer(); }); }
  bool TickUntil(const std::function<bool()>& cond, int limit = 600) {
    for (int i = 0; i < limit && !HasFatalFailure(); ++i) {
      if (cond()) return true;
      Tick();
    }
    return cond();
  }

  // Ticks until the channel's next value has gone to its file, whose disk
  // then holds its flush (hung holds it); true once it does. The ticks wait
  // for no held file.
  bool TickUntilHeld(CMeasChan* chan, HeldFlush& hung) {
    const DWORD counter = chan->GetLastCounter();
    for (int i = 0; i < 600 && chan->GetLastCounter() == counter && !HasFatalFailure(); ++i) Tick();
    return hung.WaitUntilHeld();
  }

  // The demo user starts the given channels once the module is connected and
  // has its parameters; true when the start was taken.
  bool StartChannels(std::initializer_list<int> channels) {
    if (!TickUntil([] { return g_Measure.m_bConnectionOk != 0 && g_Measure.GetParamState() == 0; })) return false;
    g_UserList.SetActiveUser("Demo");
    for (int n : channels) g_Measure.m_ChanList.GetAt(n)->SetOn(1);
    g_Measure.m_ChanList.BuildDataFilePaths();
    return g_Measure.StartStop() == 1;
  }

  // Whether a status field shows its whole text at the field's size.
  bool TextFitsField(int id) const {
    auto* field = dynamic_cast<wxTextCtrl*>(View()->Item(id));
    if (field == nullptr) return false;
    const int text = field->GetTextExtent(field->GetValue()).GetWidth();
    return field->GetSizeFromTextSize(text).GetWidth() <= field->GetSize().GetWidth();
  }
  wxColour FieldColour(int id) const { return View()->Item(id)->GetBackgroundColour(); }
  bool HasOwnColour(int id) const { return View()->Item(id)->UseBackgroundColour(); }

  TempDir dir_;
  EnvScope settingsStore_{"XDG_CONFIG_HOME", dir_.file("config")};
  ManualClockScope clock_;
  ScriptedMessageBoxes boxes_;
  std::unique_ptr<CSingleInstanceGuard> guard_;
  CMainFrame* frame_ = nullptr;
};
