// A measurement end to end: configuration file, the CAN layer with its worker
// thread, the stand-in library and its simulated module, the 100 ms cycle and
// the data files. The program's clock and the module's clock both run by hand,
// 100 ms per cycle; before each cycle the test waits until the worker has
// carried every frame, so that the run follows simulated time only. The
// stand-in is its vendor-Linux build: the module's answers arrive after a bus
// delay and the library tells of every frame from a thread of its own.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "can/canlibload.h"
#include "can/can_sim_util.h"
#include "canlib_sim/canlib_sim.h"
#include "measure/chan_support.h"
#include "measure/qorn_meas.h"
#include "support/gated_flush.h"
#include "support/manual_clock.h"
#include "support/sim_settle.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tools_source/logfile.h"

namespace {

DWORD U32At(const std::string& bytes, size_t ofs) {
  DWORD v = 0;
  if (ofs + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + ofs, 4);
  return v;
}

class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41, 250), "Europe/Berlin"), log_(dir_.file("KELVIX.LOG")) {
    canSimReset();
    canSimSetJournal(0);
    canSimModuleUseManualClock(1);
    SetCanlibFileName(KELVIX_SIM_CANLIB);
    g_LogFile.SetFileName(log_.c_str());
  }
  ~EndToEnd() override {
    meas_.Exit();
    meas_.CloseCan();
    g_LogFile.SetFileName("");
    canSimReset();
  }

  std::string WriteConfig(int interval, int channels, const char* iface = "") {
    std::string s = std::string("[CAN]\r\nInterface=") + iface + "\r\nBaudrate=250kBaud\r\n[Measure]\r\n" +
                    "Samplingrate[s]=" + std::to_string(interval) + "\r\nAverageCount=4\r\n";
    for (int n = 1; n <= channels; ++n) {
      s += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(100 + n) + "\r\nName=Kanal " +
           std::to_string(n) + "\r\nUnit=\xB0" + "C\r\nPt100=100.0\r\n";
    }
    const std::string path = dir_.file("KELVIX.STP");
    EXPECT_TRUE(WriteFileBytes(path, s));
    return path;
  }

  // Cycles; the records of each are on disk before the next, as the record
  // writer's thread has them there within a cycle on a sound disk.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      SimTick(meas_, [this] { meas_.Cycle(1); });
      meas_.m_RecordWriter.Flush();
      if (HasFatalFailure()) return;
    }
  }

  bool TickUntil(const std::function<bool()>& cond, int limit = 3000) {
    for (int i = 0; i < limit && !HasFatalFailure(); ++i) {
      if (cond()) return true;
      Tick();
    }
    return cond();
  }

  SimModuleState Module() {
    SimModuleState st{};
    canSimModuleGetState(&st);
    return st;
  }

  bool ConnectedAndRead() {
    return meas_.m_bConnectionOk && meas_.GetMainState() == 1 && meas_.GetParamState() == 0 &&
           !meas_.m_bParamDownload && !meas_.m_bReadEeprom && meas_.GetBlockReadState() == 0 &&
           meas_.m_pEeprom->GetCheckResult(EEP_BLOCK_WORK) != EEP_CHECK_NONE;
  }

  TempDir dir_;
  ManualClockScope clock_;
  std::string log_;
  CMeasure meas_;
};

TEST_F(EndToEnd, TwoMinutesOfFourChannels) {
  const std::string dataDir = dir_.path();
  ActiveUserScope user("OP", dataDir, "K&NO_&Y4&MO&DD.dat");
  std::string msg;
  ASSERT_EQ(meas_.Init(msg, WriteConfig(5, 6).c_str()), 1) << meas_.Take();
  ASSERT_NE(meas_.m_pChannel, nullptr);
  EXPECT_EQ(meas_.m_ChanList.GetCount(), 6);

  // Connect, parameters, EEPROM image.
  ASSERT_TRUE(TickUntil([&] { return ConnectedAndRead(); }));
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");
  EXPECT_EQ(Module().interval, 5u);
  EXPECT_EQ(Module().averages, 4u);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(meas_.m_pEeprom->GetCheckResult(n), EEP_CHECK_OK);
    std::vector<BYTE> block(200);
    const int size = canSimModuleGetBlock(n, block.data(), static_cast<std::uint32_t>(block.size()));
    WORD len = 0;
    const BYTE* got = meas_.m_pEeprom->GetBlock(n, &len);
    ASSERT_EQ(size, len);
    EXPECT_EQ(std::vector<BYTE>(got, got + len), std::vector<BYTE>(block.begin(), block.begin() + size));
  }
  // The module lays out its blocks itself: its fields, read at the program's offsets.
  const CEepromImage& eep = *meas_.m_pEeprom;
  EXPECT_EQ(eep.GetU16(EEP_CFG_BYTESIZE), 54);
  EXPECT_EQ(eep.GetU8(EEP_CFG_INTERVAL), 5) << "the interval just downloaded";
  for (int i = 0; i < EEP_CFG_INPUTS; ++i) EXPECT_EQ(eep.GetU8At(EEP_CFG_AVGCOUNT, i), 4) << i;
  EXPECT_EQ(eep.GetU16(EEP_HW_BYTESIZE), 68);
  EXPECT_EQ(eep.GetU16(EEP_HW_SERIAL), 4711);
  EXPECT_EQ(eep.GetU32(EEP_HW_PROD_DATE), 0x20211105u);
  EXPECT_EQ(eep.GetU32At(EEP_HW_CAL_OHM, 2), 40000u);
  EXPECT_EQ(eep.GetU16(EEP_WORK_PROG_VERSION), 0x0104);
  EXPECT_EQ(eep.GetU8(EEP_WORK_BUSCODE), 4);
  EXPECT_EQ(eep.GetU32(EEP_WORK_CANID), 100u);

  // Four channels for the active user, as the start/stop dialog leaves them.
  for (int p = 1; p <= 4; ++p) meas_.m_ChanList.GetAt(p)->SetOn(1);
  meas_.m_ChanList.BuildDataFilePaths();
  ASSERT_EQ(meas_.StartStop(), 1);
  EXPECT_EQ(meas_.m_nRunningChannels, 4);
  EXPECT_EQ(meas_.IsMeasuring(), 1);

  Tick(1200);  // two minutes
  EXPECT_EQ(Module().measuring, 1);
  EXPECT_EQ(Module().starts, 1u);

  for (int p = 1; p <= 4; ++p) meas_.m_ChanList.GetAt(p)->SetOn(0);
  ASSERT_EQ(meas_.StartStop(), 2);
  ASSERT_TRUE(TickUntil([&] { return meas_.GetTimeSyncState() == 0 && !Module().measuring; }, 100));
  EXPECT_EQ(meas_.Exit(), 1);
  EXPECT_EQ(meas_.m_pChannel, nullptr);
  EXPECT_EQ(canSimOpenHandles(), 0);

  size_t count = 0;
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    const std::string path = dataDir + "/K" + std::to_string(p) + "_20220305.dat";
    const std::string bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), DATAFILE_HEADER_SIZE) << path;
    EXPECT_EQ((bytes.size() - DATAFILE_HEADER_SIZE) % DATAFILE_RECORD_SIZE, 0u);
    EXPECT_EQ(U32At(bytes, DATAFILE_OFS_INTERVAL), 5u);
    EXPECT_NE(U32At(bytes, DATAFILE_OFS_STARTTIME) | U32At(bytes, DATAFILE_OFS_STARTTIME + 4), 0u);

    // One record per measurement of the module, 5 s apart from 0 on.
    const std::vector<Record> records = Records(bytes);
    EXPECT_GE(records.size(), 23u);
    EXPECT_LE(records.size(), 25u);
    if (p == 1) count = records.size();
    EXPECT_EQ(records.size(), count);
    const double expected = 21.0 + 0.5 * (p - 1);
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].time, 5 * i) << i;
      EXPECT_NEAR(records[i].value, expected, 0.5) << i;
    }
  }
  // Nothing went wrong on the way.
  const std::string log = ReadFileBytes(log_);
  EXPECT_EQ(log.find("Datei:"), std::string::npos) << log;
}

// Ten minutes at an interval the setup accepts, four channels with all six
// inputs in each value set, and the EEPROM read again once a minute (the
// hardware dialog's "Neu lesen"): every set the module measured is in each
// data file, one record each, in unbroken order.
class EveryValue : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(EveryValue, TenMinutesLoseNothing) {
  const int interval = GetParam();
  std::string msg;
  ASSERT_EQ(meas_.Init(msg, WriteConfig(interval, 4).c_str()), 1);
  ASSERT_TRUE(TickUntil([&] { return ConnectedAndRead(); }));
  for (int p = 1; p <= 4; ++p) {
    CMeasChan* chan = meas_.m_ChanList.GetAt(p);
    chan->SetDataFilePath(dir_.file("all" + std::to_string(p) + ".dat").c_str());
    chan->SetOnFlag(TRUE);
  }
  ASSERT_EQ(meas_.StartStop(), 1);
  for (int minute = 0; minute < 10 && !HasFatalFailure(); ++minute) {
    meas_.m_bReadEeprom = 1;
    Tick(600);
  }

  // Until the module's latest set has been taken; then stop at once.
  ASSERT_TRUE(TickUntil(
      [&] { return !Module().newData && meas_.GetPollState() == 1 && !meas_.m_CmdSeq.IsBusy(); }, 100));
  const SimModuleState module = Module();
  for (int p = 1; p <= 4; ++p) meas_.m_ChanList.GetAt(p)->SetOnFlag(FALSE);
  ASSERT_EQ(meas_.StartStop(), 2);
  ASSERT_EQ(module.starts, 1u);
  ASSERT_EQ(module.measurements, module.counter + 1);  // its sets count from 0
  EXPECT_EQ(meas_.GetBlockReadState(), 0);
  EXPECT_EQ(module.blocksSent, 4u * 11);

  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    const std::vector<Record> records = Records(ReadFileBytes(dir_.file("all" + std::to_string(p) + ".dat")));
    EXPECT_EQ(records.size(), module.measurements);
    EXPECT_GE(records.size(), static_cast<size_t>(600 / interval));
    size_t wrong = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].time == interval * i) continue;
      if (++wrong == 1) ADD_FAILURE() << "record " << i << " at " << records[i].time << " s";
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(meas_.m_ChanList.GetAt(p)->GetCountSinceStart(), records.size());
  }
  EXPECT_EQ(ReadFileBytes(log_).find("nicht vom Modul abgeholt"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Intervals, EveryValue, ::testing::Values(MEAS_INTERVAL_MIN, 2, 3, 10),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "s"; });

// Slow storage: every data file's flush waits at a gate for a long stretch of
// the run. Starting the channels (one, then five more while it measures)
// returns while their headers still wait there, the cycle takes every value of
// the module meanwhile, and once the storage answers again every file holds
// one record per value the module measured while its channel ran.
TEST_F(EndToEnd, StartOnSlowStorageMissesNoValue) {
  std::string msg;
  ASSERT_EQ(meas_.Init(msg, WriteConfig(MEAS_INTERVAL_MIN, MEAS_INPUTS).c_str()), 1);
  ASSERT_TRUE(TickUntil([&] { return ConnectedAndRead(); }));
  GatedFlush slow;

  // Cycles that do not wait for the writers.
  auto cycleUntil = [&](const std::function<bool()>& cond, int limit) {
    for (int i = 0; i < limit && !cond() && !HasFatalFailure(); ++i) SimTick(meas_, [this] { meas_.Cycle(1); });
    return cond();
  };
  auto start = [&](int first, int last) {
    for (int p = first; p <= last; ++p) {
      CMeasChan* chan = meas_.m_ChanList.GetAt(p);
      chan->SetDataFilePath(dir_.file("slow" + std::to_string(p) + ".dat").c_str());
      chan->SetOnFlag(TRUE);
    }
    EXPECT_EQ(meas_.StartStop(), 1);
  };

  start(1, 1);
  ASSERT_TRUE(slow.WaitUntilHolding(1)) << "no header reached its writer";
  ASSERT_TRUE(cycleUntil([&] { return meas_.m_ChanList.GetAt(1)->GetCountSinceStart() >= 3; }, 100));
  start(2, MEAS_INPUTS);
  // Every header waits at the gate at once: no start waited for one.
  ASSERT_TRUE(slow.WaitUntilHolding(MEAS_INPUTS));
  EXPECT_EQ(slow.TimedOut(), 0);
  const DWORD joined = meas_.m_ChanList.GetAt(1)->GetLastCounter();
  ASSERT_TRUE(cycleUntil([&] { return meas_.m_ChanList.GetAt(2)->GetCountSinceStart() >= 8; }, 200));
  EXPECT_EQ(slow.OnOwnerThread(), 0) << "a flush on the cycle's thread";
  slow.Open();

  // Until the module's latest set has been taken; then every channel stops.
  ASSERT_TRUE(cycleUntil(
      [&] { return !Module().newData && meas_.GetPollState() == 1 && !meas_.m_CmdSeq.IsBusy(); }, 100));
  const SimModuleState module = Module();
  for (int p = 1; p <= MEAS_INPUTS; ++p) meas_.m_ChanList.GetAt(p)->SetOnFlag(FALSE);
  ASSERT_EQ(meas_.StartStop(), 2);
  for (int p = 1; p <= MEAS_INPUTS; ++p) {
    EXPECT_TRUE(meas_.m_ChanList.GetAt(p)->WaitClosed(kHangBoundMs)) << p;
  }

  ASSERT_EQ(module.measurements, module.counter + 1);
  for (int p = 1; p <= MEAS_INPUTS; ++p) {
    SCOPED_TRACE(p);
    const std::vector<Record> records = Records(ReadFileBytes(dir_.file("slow" + std::to_string(p) + ".dat")));
    const DWORD first = records.empty() ? 0 : records[0].time;
    EXPECT_EQ(first, p == 1 ? 0 : joined + 1);
    EXPECT_EQ(records.size(), module.counter + 1 - first);
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].time != first + i) {
        ADD_FAILURE() << "record " << i << " at " << records[i].time << " s";
        break;
      }
    }
  }
  EXPECT_EQ(ReadFileBytes(log_).find("nicht vom Modul abgeholt"), std::string::npos);
}

TEST_F(EndToEnd, ModuleFallsSilentWhileMeasuring) {
  std::string msg;
  ASSERT_EQ(meas_.Init(msg, WriteConfig(2, 2).c_str()), 1);
  ASSERT_TRUE(TickUntil([&] { return ConnectedAndRead(); }));
  CMeasChan* chan = meas_.m_ChanList.GetAt(1);
  chan->SetDataFilePath(dir_.file("silent.dat").c_str());
  chan->SetOnFlag(TRUE);
  ASSERT_EQ(meas_.StartStop(), 1);
  Tick(100);

  canSimModuleSetSilent(1);
  ASSERT_TRUE(TickUntil([&] { return !meas_.m_bConnectionOk; }, 100));
  EXPECT_EQ(meas_.m_strConnection, "Keine Verbindung");
  Tick(100);
  canSimModuleSetSilent(0);
  ASSERT_TRUE(TickUntil([&] { return meas_.m_bConnectionOk != 0; }, 100));
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");
  Tick(100);
  EXPECT_EQ(Module().commands[CMD_CONTROL], 4u);  // stop, interval, averages, start: nothing again

  // Sets missed while silent leave a gap, but no record comes twice.
  const std::vector<Record> records = Records(ReadFileBytes(dir_.file("silent.dat")));
  ASSERT_GE(records.size(), 10u);
  std::vector<std::pair<DWORD, DWORD>> gaps;  // first and last missing counter
  for (size_t i = 1; i < records.size(); ++i) {
    EXPECT_GT(records[i].time, records[i - 1].time) << i;
    if (records[i].time - records[i - 1].time > 2) {
      gaps.emplace_back(records[i - 1].time / 2 + 1, records[i].time / 2 - 1);
    }
  }

  // The gap is reported once, with the sets it lacks.
  ASSERT_EQ(gaps.size(), 1u);
  const std::string log = ReadFileBytes(log_);
  const std::string expected = std::to_string(gaps[0].second - gaps[0].first + 1) + " Messwerte je Kanal (Z\xE4hler " +
                               std::to_string(gaps[0].first) + " bis " + std::to_string(gaps[0].second) +
                               ") nicht vom Modul abgeholt - fehlen in den Datenfiles (-11) - Datei: qorn_meas";
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  EXPECT_EQ(log.find("nicht vom Modul abgeholt"), log.rfind("nicht vom Modul abgeholt")) << log;
}

// The module falls silent right after the connect's stop and misses the
// interval: it would measure at its own 60 s while the records counted 2 s.
// The download goes again once it answers, and only then does it start.
TEST_F(EndToEnd, LostParameterDownloadIsRepeated) {
  std::string msg;
  ASSERT_EQ(meas_.Init(msg, WriteConfig(2, 1).c_str()), 1);
  ASSERT_TRUE(TickUntil([&] { return Module().stops == 1; }, 100));
  canSimModuleSetSilent(1);
  CMeasChan* chan = meas_.m_ChanList.GetAt(1);
  chan->SetDataFilePath(dir_.file("lost.dat").c_str());
  chan->SetOnFlag(TRUE);
  ASSERT_EQ(meas_.StartStop(), 1);
  ASSERT_TRUE(TickUntil([&] { return !meas_.m_bConnectionOk; }, 200));
  canSimModuleSetSilent(0);
  Tick(300);
  EXPECT_EQ(Module().interval, 2u);
  EXPECT_EQ(Module().averages, 4u);
  EXPECT_EQ(Module().starts, 1u);
  const std::vector<Record> records = Records(ReadFileBytes(dir_.file("lost.dat")));
  ASSERT_GE(records.size(), 5u);
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].time, 2 * i) << i;
}

TEST_F(EndToEnd, ChannelNotFoundThenOpenedLater) {
  std::string msg;
  EXPECT_EQ(meas_.Init(msg, WriteConfig(10, 1, "NoSuchChannel").c_str()), -2);
  const std::string collected = meas_.Take();
  EXPECT_NE(collected.find("Kanal NoSuchChannel nicht vorhanden"), std::string::npos) << collected;
  EXPECT_EQ(meas_.m_pChannel, nullptr);
  EXPECT_EQ(canSimOpenHandles(), 0);

  // The identifications go nowhere until the CAN dialog opens the connection.
  ASSERT_TRUE(TickUntil([&] { return meas_.m_strConnection == "Keine Verbindung"; }, 100));
  meas_.m_strInterface = "";
  EXPECT_EQ(meas_.OpenCan(), 1);
  EXPECT_EQ(meas_.OpenCan(), 0);
  ASSERT_TRUE(TickUntil([&] { return ConnectedAndRead(); }));
  EXPECT_EQ(meas_.CloseCan(), 1);
  EXPECT_EQ(meas_.CloseCan(), 0);
  EXPECT_EQ(canSimOpenHandles(), 0);
}

TEST_F(EndToEnd, CloseWaitsForAWorkerThatDoesNotStop) {
  std::string msg;
  ASSERT_EQ(meas_.Init(msg, WriteConfig(10, 1).c_str()), 1);
  canSimHang("canRead", 1);
  const BYTE data[1] = {1};
  canSimInject(555, data, 1, 0);  // wakes the worker into the hanging read
  ASSERT_TRUE(cantest::WaitUntil([] { return canSimHungCalls() > 0; }));

  // Released only once the CAN layer has given up waiting for it.
  std::thread releaser([this] {
    cantest::WaitUntil([this] { return meas_.m_Can.GetErrorLog().find("WaitForSingleObject") != std::string::npos; });
    canSimHang("canRead", 0);
  });
  EXPECT_EQ(meas_.CloseCan(), 1);
  releaser.join();
  EXPECT_EQ(meas_.m_pChannel, nullptr);
  EXPECT_EQ(meas_.IsCanOpen(), 0);
  EXPECT_EQ(canSimOpenHandles(), 0);
  EXPECT_NE(ReadFileBytes(log_).find("(-3) - Datei: qorn_meas"), std::string::npos);
}

}  // namespace
