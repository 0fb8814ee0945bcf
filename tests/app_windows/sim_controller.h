#pragma once
// The program's controller g_Measure on the stand-in CAN library and its
// simulated module, driven one 100 ms cycle at a time with the program's and
// the module's clocks moved by hand. Before each cycle the test waits until
// the CAN worker has carried every frame, so the run follows simulated time.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "can/canlibload.h"
#include "canlib_sim/canlib_sim.h"
#include "measure/qorn_meas.h"
#include "support/manual_clock.h"
#include "support/sim_settle.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

class SimulatedModule : public ::testing::Test {
 protected:
  SimulatedModule() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41, 250), "Europe/Berlin") {
    canSimReset();
    canSimModuleUseManualClock(1);
    SetCanlibFileName(KELVIX_SIM_CANLIB);
  }
  ~SimulatedModule() override {
    for (int p = 1; p <= g_Measure.m_ChanList.GetCount(); ++p) g_Measure.m_ChanList.GetAt(p)->SetOnFlag(FALSE);
    if (g_Measure.IsMeasuring()) g_Measure.StartStop();
    g_Measure.Exit();
    g_Measure.CloseCan();
    g_Measure.m_ChanList.DeleteAll();
    g_Measure.SetDefaults();
    g_Measure.SetConfigFile("");
    UnloadCanlib();
    canSimReset();
  }

  // A configuration file with the channel on the stand-in library's first channel.
  std::string WriteConfig(int interval, int averages, int channels = 2) {
    std::string s = "[CAN]\r\nInterface=\r\nBaudrate=250kBaud\r\n[Measure]\r\nSamplingrate[s]=" +
                    std::to_string(interval) + "\r\nAverageCount=" + std::to_string(averages) +
                    "\r\nAutosaveInterval=10\r\nErrorValue=-99.990000\r\n";
    for (int n = 1; n <= channels; ++n) {
      s += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(100 + n) + "\r\nName=Kanal " +
           std::to_string(n) + "\r\nPt100=100.0\r\n";
    }
    const std::string path = dir_.file("KELVIX.STP");
    EXPECT_TRUE(WriteFileBytes(path, s));
    return path;
  }

  // Reads the configuration file and opens the CAN channel.
  void Init(int interval = 5, int averages = 4) {
    std::string msg;
    ASSERT_EQ(g_Measure.Init(msg, WriteConfig(interval, averages).c_str()), 1) << msg;
    ASSERT_NE(g_Measure.m_pChannel, nullptr);
    ASSERT_TRUE(WorkerStarted());
  }

  // The open channel's worker has begun its run (and reset its counters).
  static bool WorkerStarted() {
    return WaitUntil([] {
      return g_Measure.m_pChannel != nullptr && g_Measure.m_Can.GetInfoLog().find(" - ON Bus\n") != std::string::npos;
    });
  }

  void Tick() {
    SimTick(g_Measure, [] { g_Measure.Cycle(1); });
  }

  bool TickUntil(const std::function<bool()>& cond, int limit = 3000) {
    for (int i = 0; i < limit && !HasFatalFailure(); ++i) {
      if (cond()) return true;
      Tick();
    }
    return cond();
  }

  static SimModuleState Module() {
    SimModuleState st{};
    canSimModuleGetState(&st);
    return st;
  }

  // Connected, parameters sent and the whole EEPROM image read.
  static bool ConnectedAndRead() {
    return g_Measure.m_bConnectionOk && g_Measure.GetMainState() == 1 && g_Measure.GetParamState() == 0 &&
           !g_Measure.m_bParamDownload && !g_Measure.m_bReadEeprom && g_Measure.GetBlockReadState() == 0 &&
           g_Measure.m_pEeprom->GetCheckResult(EEP_BLOCK_WORK) != EEP_CHECK_NONE;
  }

  TempDir dir_;
  ManualClockScope clock_;
};
