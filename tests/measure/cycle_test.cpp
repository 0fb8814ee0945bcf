// The controller's 100 ms cycle, driven call by call on the manual clock, with
// a module that answers through a CAN channel object's FIFOs.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "can/canlibload.h"
#include "fake_module.h"
#include "measure/chan_support.h"
#include "measure/qorn_meas.h"
#include "support/count_of.h"
#include "support/flapping_flush.h"
#include "support/held_flush.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tools_source/logfile.h"

namespace {

std::string ConfigText(int interval, int channels) {
  std::string s = "[CAN]\r\nInterface=\r\nBaudrate=125kBaud\r\n[Measure]\r\nSamplingrate[s]=" + std::to_string(interval) +
                  "\r\nAverageCount=3\r\n";
  for (int n = 1; n <= channels; ++n) {
    s += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(n) + "\r\nName=K" + std::to_string(n) +
         "\r\nPt100=100.0\r\n";
  }
  return s;
}

// The numbers that follow `prefix` in the text, added up.
unsigned long SumAfter(const std::string& text, const std::string& prefix) {
  unsigned long sum = 0;
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    sum += std::strtoul(text.c_str() + at + prefix.size(), nullptr, 10);
  }
  return sum;
}

// The numbers that begin the lines that hold `mark`, added up.
unsigned long SumOfLinesWith(const std::string& text, const std::string& mark) {
  unsigned long sum = 0;
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const std::size_t begin = text.rfind('\n', at);
    sum += std::strtoul(text.c_str() + (begin == std::string::npos ? 0 : begin + 1), nullptr, 10);
  }
  return sum;
}

class CycleTest : public ::testing::Test {
 protected:
  CycleTest() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41, 250)), log_(dir_.file("KELVIX.LOG")) {
    g_LogFile.SetFileName(log_.c_str());
    // No CAN library in these tests: the module stands at a channel object of our own.
    SetCanlibFileName("libkelvix_no_canlib_here.so");
  }
  ~CycleTest() override {
    SetCanlibFileName(nullptr);
    g_LogFile.SetFileName("");
  }

  std::string WriteConfig(int interval, int channels) {
    const std::string path = dir_.file("KELVIX.STP");
    EXPECT_TRUE(WriteFileBytes(path, ConfigText(interval, channels)));
    return path;
  }

  void InitWithModule(int interval = 10, int channels = 4) {
    std::string msg;
    ASSERT_EQ(meas_.Init(msg, WriteConfig(interval, channels).c_str()), -1);  // the CAN library is missing
    meas_.Take();
    meas_.m_pChannel = &chan_;
  }

  // One cycle; the data files get what it gave them (but those whose disk
  // the test holds) before the clock moves on.
  void Tick(int n = 1, BYTE permission = 1) {
    for (int i = 0; i < n; ++i) {
      ++cycle_;
      meas_.Cycle(permission);
      meas_.m_RecordWriter.FlushUnlessHeld();
      platform::AdvanceClockMs(100);
      module_.Serve(chan_, cycle_);
    }
  }

  bool TickUntil(const std::function<bool()>& cond, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (cond()) return true;
      Tick();
    }
    return cond();
  }

  bool Idle() {
    return meas_.GetMainState() == 1 && meas_.GetParamState() == 0 && meas_.GetBlockReadState() == 0 &&
           !meas_.m_bParamDownload && !meas_.IsParamIncomplete() && !meas_.m_bReadEeprom &&
           meas_.GetTimeSyncState() == 0;
  }

  void Connect() { ASSERT_TRUE(TickUntil([&] { return Idle(); })); }

  // Right after a poll has ended: the sequencer is free for about ten cycles.
  void QuietPoint() {
    ASSERT_TRUE(TickUntil([&] { return meas_.GetPollState() != 1; }));
    ASSERT_TRUE(TickUntil([&] {
      return meas_.GetPollState() == 1 && !meas_.m_CmdSeq.IsBusy() && meas_.m_CmdSeq.GetQueuedCount() == 0;
    }));
  }

  // Until the module has handed out its n-th value set and the cycle has taken it.
  void WaitForSet(DWORD n) {
    ASSERT_TRUE(TickUntil([&] { return module_.counter == n && module_.newData == 0; }));
    Tick(2);
  }

  // Every channel at these positions has taken n values since its start; the
  // cycle that took the last has handed its record to the file's writer.
  bool HaveTaken(std::initializer_list<int> positions, DWORD n) {
    for (int p : positions) {
      if (meas_.m_ChanList.GetAt(p)->GetCountSinceStart() != n) return false;
    }
    return true;
  }

  std::string DataFile(int position) const { return dataDir_ + "/ch" + std::to_string(position) + ".dat"; }
  // The data files go to a disk in memory: a long run's flushes then take
  // no time of the test machine's.
  void DataFilesInMemory() {
    memory_ = std::make_unique<TempDir>("/dev/shm");
    dataDir_ = memory_->path();
  }
  // The data file once the record writer has put what it was given on disk.
  std::string Written(int position) {
    meas_.m_RecordWriter.Flush();
    return ReadFileBytes(DataFile(position));
  }

  // Switches the channels at these positions on (true) or off and applies it;
  // a stop returns once the files are closed, so that a start may follow.
  int Switch(std::initializer_list<int> positions, bool on) {
    for (int p : positions) {
      CMeasChan* chan = meas_.m_ChanList.GetAt(p);
      if (on) {
        chan->SetDataFilePath(DataFile(p).c_str());
        chan->SetOverwriteOk(TRUE);
      }
      chan->SetOnFlag(on ? TRUE : FALSE);
    }
    const int result = meas_.StartStop();
    for (int p : positions) {
      if (!on) {
        EXPECT_TRUE(meas_.m_ChanList.GetAt(p)->WaitClosed(kHangBoundMs)) << p;
      }
    }
    return result;
  }

  // Requests received after the given cycle, without the poll's identifications.
  std::vector<std::string> NonPoll(int after = 0) const {
    std::vector<std::string> out;
    bool connected = false;
    for (const auto& r : module_.received) {
      const bool poll = r.text == "1" && connected;
      if (r.text == "4:3") connected = true;
      if (r.cycle > after && !poll) out.push_back(r.text);
    }
    return out;
  }

  // Report lines of a start that the module did not confirm.
  int StartLossLines() const {
    return static_cast<int>(CountOf(ReadFileBytes(log_), "Start der Messung vom Modul nicht beantwortet"));
  }

  TempDir dir_;
  std::string dataDir_ = dir_.path();  // where the channels' data files go
  std::unique_ptr<TempDir> memory_;
  ManualClockScope clock_;
  std::string log_;
  CCanKvaserChannel chan_{nullptr};
  CMeasure meas_;
  FakeModule module_;
  int cycle_ = 0;
};

// ---- Init, connection ----

TEST_F(CycleTest, FailedInitNamesItsCause) {
  struct Case {
    const char* name;
    const char* config;  // null: no file
    int result;
    const char* cause;  // in the collected text
  };
  const Case cases[] = {
      {"missing file", nullptr, -2, "nicht gefunden"},
      {"no interval", "[Measure]\r\n[Channel-1]\r\nCode=1\r\n", -2, "Samplingrate[s]"},
      {"no channel", "[Measure]\r\nSamplingrate[s]=10\r\n", -2, "Messkan\xE4le"},
      {"no CAN library", "", -1, "nicht geladen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMeasure meas;
    const std::string path = dir_.file(std::string(c.name) + ".STP");
    if (c.config != nullptr) WriteFileBytes(path, *c.config ? c.config : ConfigText(10, 2));
    std::string msg = "x";
    EXPECT_EQ(meas.Init(msg, path.c_str()), c.result);
    const std::string collected = meas.Take();
    EXPECT_NE(collected.find(c.cause), std::string::npos) << collected;
    if (c.result == -2) {
      EXPECT_EQ(msg.rfind("Fehler bei Lesen der Hardware- und Messkanal- Parameter - Detail: ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.cause), std::string::npos) << msg;
      // Without a configuration the controller never connects.
      std::vector<CanMsg> sent;
      meas.SetSendSink([&](const CanMsg& m) { sent.push_back(m); });
      for (int i = 0; i < 50; ++i) meas.Cycle(1);
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(meas.m_strConnection, "---");
      EXPECT_EQ(meas.Exit(), 0);
    } else {
      EXPECT_EQ(meas.IsInitialized(), 1);
      EXPECT_EQ(meas.IsCanOpen(), 0);
    }
  }
  EXPECT_NE(ReadFileBytes(log_).find("qorn_meas"), std::string::npos);
}

TEST_F(CycleTest, WithoutCanLibraryTheIdentificationTimesOut) {
  std::string msg;
  ASSERT_EQ(meas_.Init(msg, WriteConfig(10, 2).c_str()), -1);
  std::vector<int> identCycles;
  int cycle = 0;
  meas_.SetSendSink([&](const CanMsg& m) {
    if (m.data[0] == CMD_IDENT) identCycles.push_back(cycle);
  });
  for (cycle = 1; cycle <= 50 && meas_.m_strConnection == "---"; ++cycle) {
    meas_.Cycle(1);
    platform::AdvanceClockMs(100);
  }
  ASSERT_FALSE(identCycles.empty());
  EXPECT_EQ(identCycles[0], 3);
  EXPECT_EQ(meas_.m_strConnection, "Keine Verbindung");
  EXPECT_EQ(meas_.m_bConnectionOk, 0);
  EXPECT_EQ(meas_.m_bStatusChanged, 1);
  EXPECT_GE(cycle - 3, 30);
  EXPECT_LE(cycle - 3, 42);

  // A second Init is refused; the message is appended.
  msg = "A ";
  EXPECT_EQ(meas_.Init(msg, WriteConfig(10, 2).c_str()), -1);
  EXPECT_EQ(msg, "A Messung wurde bereits initialisiert!");
  // The CAN connection was closed again by the failed open.
  EXPECT_EQ(meas_.CloseCan(), 0);
  EXPECT_EQ(meas_.Exit(), 0);
  EXPECT_EQ(meas_.Exit(), 0);
}

TEST_F(CycleTest, ConnectTimeline) {
  InitWithModule(10);
  Connect();
  EXPECT_EQ(module_.CycleOf("1"), 3);
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");
  EXPECT_EQ(meas_.m_bConnectionOk, 1);
  EXPECT_EQ(meas_.m_bStatusChanged, 1);
  const std::vector<std::string> expected = {"1",        "4:3",    "4:5:10",   "4:7:3",  "13:1:1:1", "13:3:1",
                                             "13:1:1:2", "13:3:1", "13:1:1:4", "13:3:1", "13:1:1:3", "13:3:1"};
  EXPECT_EQ(NonPoll(), expected);
  EXPECT_EQ(module_.interval, 10);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(meas_.m_pEeprom->GetCheckResult(n), EEP_CHECK_OK);
    WORD len = 0;
    const BYTE* block = meas_.m_pEeprom->GetBlock(n, &len);
    EXPECT_EQ(std::vector<BYTE>(block, block + len), module_.blocks[n]);
  }

  // Idle: an identification every 10 cycles, and nothing else.
  const size_t before = module_.received.size();
  Tick(60);
  std::vector<int> polls;
  for (size_t i = before; i < module_.received.size(); ++i) {
    EXPECT_EQ(module_.received[i].text, "1");
    polls.push_back(module_.received[i].cycle);
  }
  ASSERT_GE(polls.size(), 4u);
  for (size_t i = 1; i < polls.size(); ++i) EXPECT_EQ(polls[i] - polls[i - 1], 10);
}

TEST_F(CycleTest, ConnectWaitsForPermission) {
  InitWithModule();
  Tick(20, 0);
  EXPECT_TRUE(module_.received.empty());
  Tick(3, 1);
  EXPECT_EQ(module_.Texts(), std::vector<std::string>{"1"});
}

TEST_F(CycleTest, SilentModule) {
  InitWithModule();
  module_.silent = true;
  Tick(200);  // 20 s
  EXPECT_EQ(meas_.m_strConnection, "Keine Verbindung");
  EXPECT_EQ(meas_.GetMainState(), 0);
  EXPECT_GE(module_.Count("1"), 3);  // asked again after each time-out
  EXPECT_EQ(module_.Count("4:3"), 0);

  module_.silent = false;
  Connect();
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");

  // Falling silent once connected: told once, polled on, and back without a new stop or download.
  meas_.m_bStatusChanged = 0;
  module_.silent = true;
  ASSERT_TRUE(TickUntil([&] { return meas_.m_bStatusChanged; }, 100));
  EXPECT_EQ(meas_.m_strConnection, "Keine Verbindung");
  EXPECT_EQ(meas_.m_bConnectionOk, 0);
  meas_.m_bStatusChanged = 0;
  const int identsBefore = module_.Count("1");
  Tick(200);
  EXPECT_EQ(meas_.m_bStatusChanged, 0);
  EXPECT_GE(module_.Count("1") - identsBefore, 3);

  module_.silent = false;
  ASSERT_TRUE(TickUntil([&] { return meas_.m_bStatusChanged; }, 100));
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");
  EXPECT_EQ(meas_.m_bConnectionOk, 1);
  Tick(50);
  EXPECT_EQ(module_.Count("4:3"), 1);
  EXPECT_EQ(module_.Count("4:5:10"), 1);
  // With no channel running its silence cost no value: the report file
  // keeps it to the connection field.
  EXPECT_EQ(CountOf(ReadFileBytes(log_), "Modul"), 0u) << ReadFileBytes(log_);
}

// The module drops out for half a minute while a channel runs: the report
// file says when it is missed, when it answers again and which values its
// silence cost. Further drop-outs within the hour are counted, and told once
// the hour is up; what is left, at the stop, and at the end of the program
// while a channel runs.
TEST_F(CycleTest, RecurringDropOutsAreToldOnceAndThenCountedHourly) {
  // Requests time out by whole seconds of the monotonic clock: from a whole
  // second on, the times in the lines are the same in every run.
  platform::AdvanceClockMs(1000 - platform::MonotonicMs() % 1000);
  DataFilesInMemory();
  module_.journal = false;
  InitWithModule(1, 2);
  Connect();
  QuietPoint();
  ASSERT_EQ(Switch({1}, true), 1);
  WaitForSet(1);
  const auto log = [&] { return ReadFileBytes(log_); };
  const auto dropOut = [&] {
    module_.silent = true;
    Tick(300);
    module_.silent = false;
    ASSERT_TRUE(TickUntil([&] { return meas_.m_bConnectionOk == 1; }));
    WaitForSet(module_.counter + 1);
  };
  const std::size_t start = log().size();
  dropOut();
  const std::string first = log().substr(start);
  EXPECT_NE(first.find("Modul antwortet nicht seit 4 s - Messwerte fehlen, bis es wieder antwortet (-13) - Datei: "
                       "qorn_meas"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("Modul antwortet wieder nach 32 s "), std::string::npos) << first;
  EXPECT_NE(first.find("32 Messwerte je Kanal (Z\xE4hler 2 bis 33) nicht vom Modul abgeholt - fehlen in den Datenfiles "
                       "(-11)"),
            std::string::npos)
      << first;
  EXPECT_EQ(CountOf(first, "\r\n"), 3u) << first;

  // Four more in the hour: nothing more until it is up.
  const std::size_t told = log().size();
  for (int i = 0; i < 4; ++i) {
    Tick(6000);
    dropOut();
  }
  EXPECT_EQ(log().size(), told);
  ASSERT_TRUE(TickUntil(
      [&] { return CountOf(log(), "mal ohne Antwort") + CountOf(log(), "weiteren L\xFC" "cken") == 2; }, 40000));
  Tick(6000);
  const std::string hour = log().substr(told);
  EXPECT_NE(hour.find("Modul 4 mal ohne Antwort (l\xE4ngste 32 s) (-13)"), std::string::npos) << hour;
  EXPECT_NE(hour.find("Messwerte je Kanal in 4 weiteren L\xFC" "cken (zuletzt Z\xE4hler "), std::string::npos) << hour;
  EXPECT_EQ(CountOf(hour, "\r\n"), 2u) << hour;

  // One more: both counts are told at the stop, the run's end.
  dropOut();
  const std::size_t counted = log().size();
  ASSERT_EQ(Switch({1}, false), 2);
  const std::string stop = log().substr(counted);
  EXPECT_NE(stop.find("Modul 1 mal ohne Antwort (l\xE4ngste 32 s) (-13)"), std::string::npos) << stop;
  EXPECT_NE(stop.find("Messwerte je Kanal in 1 weiteren L\xFC" "cke (zuletzt Z\xE4hler "), std::string::npos) << stop;
  EXPECT_EQ(CountOf(stop, "\r\n"), 2u) << stop;
  // Every missed value is in a line.
  EXPECT_EQ(SumOfLinesWith(log(), "nicht vom Modul abgeholt"),
            meas_.m_ChanList.GetAt(1)->GetCountSinceStart() - Records(Written(1)).size());

  // Another run, within the hour: one more drop-out is counted, and the
  // program ends while the channel runs. Its end tells both counts.
  QuietPoint();
  const std::size_t second = log().size();
  ASSERT_EQ(Switch({2}, true), 1);
  WaitForSet(1);
  dropOut();
  EXPECT_EQ(log().size(), second);
  EXPECT_EQ(meas_.Exit(), 0);
  const std::string end = log().substr(second);
  EXPECT_NE(end.find("Modul 1 mal ohne Antwort (l\xE4ngste "), std::string::npos) << end;
  EXPECT_NE(end.find("Messwerte je Kanal in 1 weiteren L\xFC" "cke (zuletzt Z\xE4hler "), std::string::npos) << end;
  EXPECT_EQ(CountOf(end, "\r\n"), 2u) << end;
  EXPECT_EQ(SumOfLinesWith(end, "nicht vom Modul abgeholt"),
            meas_.m_ChanList.GetAt(2)->GetCountSinceStart() - Records(Written(2)).size());
}

// The window is held up for a second at the 1 s interval, right after the
// module measured, twice within the hour: one value set is missed each time. Its line names one value,
// which each running channel's file lacks; the count of the second comes at
// the stop, in the same words.
TEST_F(CycleTest, SingleMissedSetsAreNamedAsOneValuePerChannel) {
  DataFilesInMemory();
  InitWithModule(1, 2);
  Connect();
  QuietPoint();
  ASSERT_EQ(Switch({1, 2}, true), 1);
  WaitForSet(1);
  std::vector<DWORD> missed;
  for (int i = 0; i < 2; ++i) {
    const DWORD last = module_.counter;
    ASSERT_TRUE(TickUntil([&] { return module_.counter == last + 1; }));
    missed.push_back(last + 1);
    platform::AdvanceClockMs(1000);
    WaitForSet(last + 2);
  }
  ASSERT_EQ(Switch({1, 2}, false), 2);

  const std::string log = ReadFileBytes(log_);
  EXPECT_NE(log.find("1 Messwert je Kanal (Z\xE4hler " + std::to_string(missed[0]) +
                     ") nicht vom Modul abgeholt - fehlt in den Datenfiles (-11)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("1 Messwert je Kanal in 1 weiteren L\xFC" "cke (zuletzt Z\xE4hler " + std::to_string(missed[1]) +
                     ") nicht vom Modul abgeholt - fehlt in den Datenfiles (-11)"),
            std::string::npos)
      << log;
  EXPECT_EQ(CountOf(log, "nicht vom Modul abgeholt"), 2u) << log;
  for (int p : {1, 2}) {
    SCOPED_TRACE(p);
    std::vector<DWORD> lacking;
    const std::vector<Record> records = Records(Written(p));
    for (std::size_t r = 1; r < records.size(); ++r) {
      for (DWORD t = records[r - 1].time + 1; t < records[r].time; ++t) lacking.push_back(t);
    }
    EXPECT_EQ(lacking, missed);
  }
}

TEST_F(CycleTest, TenFramesPerCycle) {
  InitWithModule();
  for (int i = 0; i < 12; ++i) {
    CanMsg m{};
    m.id = CANID_VALUE;
    m.dlc = 4;
    chan_.m_RxFifo.Push(&m);
  }
  meas_.Cycle(0);
  int left = 0;
  CanMsg m{};
  while (chan_.m_RxFifo.Pop(&m)) ++left;
  EXPECT_EQ(left, 2);
}

// ---- Parameter download and EEPROM read ----

TEST_F(CycleTest, ParameterDownload) {
  InitWithModule();
  Connect();

  // The low byte of the interval; the download is followed by a new EEPROM read.
  meas_.m_nInterval = 300;
  meas_.m_nAverageCount = 9;
  int from = cycle_;
  meas_.m_bParamDownload = 1;
  Connect();
  EXPECT_EQ(NonPoll(from), (std::vector<std::string>{"4:5:44", "4:7:9", "13:1:1:1", "13:3:1", "13:1:1:2", "13:3:1",
                                                     "13:1:1:4", "13:3:1", "13:1:1:3", "13:3:1"}));

  // Raised while a download runs: a second one follows it.
  from = cycle_;
  meas_.m_bParamDownload = 1;
  Tick(2);
  ASSERT_EQ(meas_.GetParamState(), 2);
  meas_.m_bParamDownload = 1;
  Connect();
  EXPECT_EQ(module_.Count("4:5:44") - 1, 2);

  // Interval unanswered: no average count and no EEPROM read, and the whole
  // download goes again while the module answers otherwise.
  const std::vector<std::string> read = {"13:1:1:1", "13:3:1", "13:1:1:2", "13:3:1",
                                         "13:1:1:4", "13:3:1", "13:1:1:3", "13:3:1"};
  auto repeated = [](std::vector<std::string> v, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), v.begin(), v.end());
    return out;
  };
  auto expectedAfterRepeats = [&](const std::vector<std::string>& lost, int n) {
    std::vector<std::string> out = repeated(lost, n);
    out.push_back("4:5:44");
    out.push_back("4:7:9");
    out.insert(out.end(), read.begin(), read.end());
    return out;
  };
  module_.ignore = {"4:5"};
  from = cycle_;
  int sent = module_.Count("4:5:44");
  meas_.m_bParamDownload = 1;
  ASSERT_TRUE(TickUntil([&] { return module_.Count("4:5:44") == sent + 4; }));
  module_.ignore.clear();
  Connect();
  EXPECT_EQ(NonPoll(from), expectedAfterRepeats({"4:5:44"}, 4));

  // Average count unanswered: no EEPROM read, and again the whole download.
  module_.ignore = {"4:7"};
  from = cycle_;
  sent = module_.Count("4:7:9");
  meas_.m_bParamDownload = 1;
  ASSERT_TRUE(TickUntil([&] { return module_.Count("4:7:9") == sent + 2; }));
  module_.ignore.clear();
  Connect();
  EXPECT_EQ(NonPoll(from), expectedAfterRepeats({"4:5:44", "4:7:9"}, 2));
  // Each lost download is reported once, not at every repeat.
  const std::string log = ReadFileBytes(log_);
  EXPECT_EQ(CountOf(log, "Parameter-Download"), 2u) << log;
}

TEST_F(CycleTest, StartDuringDownloadSettlesOnlyItsOwnRequest) {
  InitWithModule();
  Connect();
  QuietPoint();
  // The interval goes unanswered; the start (the same command code) queued
  // behind it is answered, and must not count for the interval.
  module_.ignore = {"4:5"};
  const int from = cycle_;
  meas_.m_bParamDownload = 1;
  ASSERT_TRUE(TickUntil([&] { return meas_.GetParamState() == 2; }));
  ASSERT_EQ(Switch({1}, true), 1);
  ASSERT_TRUE(TickUntil([&] { return module_.Count("4:1") == 1; }));
  const std::vector<std::string> texts = NonPoll(from);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::string>{"4:5:10", "12:1:0:0:0", "4:1"}));
  module_.ignore.clear();
  Connect();
}

// The interval request is lost while the module measures on its own at 60 s:
// the module is not started and no record is written until the download has
// been sent again and answered; from then on every record's time is right.
TEST_F(CycleTest, LostIntervalIsSentAgainAndNoRecordTakesItsTime) {
  InitWithModule(10, 2);
  module_.MeasureOnItsOwn(60);
  module_.ignore = {"4:3", "4:5"};  // it takes neither the stop nor the interval
  ASSERT_EQ(Switch({1}, true), 1);
  Tick(1500);  // two and a half minutes
  EXPECT_GE(module_.Count("4:5:10"), 3);
  EXPECT_GE(module_.Count("7:3"), 2);  // its value sets were fetched
  EXPECT_EQ(module_.Count("4:1"), 0);
  EXPECT_EQ(module_.Count("4:7:3"), 0);
  EXPECT_EQ(Written(1).size(), DATAFILE_HEADER_SIZE);
  EXPECT_FALSE(meas_.m_ChanList.GetAt(1)->HasValues());

  module_.ignore.clear();
  ASSERT_TRUE(TickUntil([&] { return module_.Count("4:1") == 1; }));
  EXPECT_EQ(module_.interval, 10);
  EXPECT_EQ(module_.average, 3);
  EXPECT_GT(module_.CycleOf("4:1"), module_.CycleOf("4:7:3"));
  WaitForSet(6);
  const std::vector<Record> records = Records(Written(1));
  ASSERT_EQ(records.size(), 6u);
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].time, 10 * (i + 1)) << i;
}

TEST_F(CycleTest, EepromBadCheckValueAndMissingEndMarker) {
  FakeModule::SetCrc(module_.blocks[2], false);
  module_.noEndMarker = {4};
  InitWithModule();
  ASSERT_TRUE(TickUntil([&] { return module_.Count("13:1:1:4") == 1 && module_.Count("13:3:1") == 3; }));
  const int asked = module_.CycleOf("13:3:1", module_.CycleOf("13:1:1:4"));

  // The read waits for the end marker, for a while.
  ASSERT_TRUE(TickUntil([&] { return cycle_ >= asked + 95; }));
  EXPECT_EQ(meas_.GetBlockReadState(), 6);
  // Then it gives up, says so and goes idle; block 3 is not asked for.
  ASSERT_TRUE(TickUntil([&] { return meas_.GetBlockReadState() == 0; }, 30));
  EXPECT_EQ(module_.Count("13:1:1:3"), 0);
  EXPECT_FALSE(meas_.IsBlockRunning());
  EXPECT_EQ(meas_.m_pEeprom->GetCheckResult(1), EEP_CHECK_OK);
  EXPECT_EQ(meas_.m_pEeprom->GetCheckResult(2), EEP_CHECK_FAILED);
  EXPECT_EQ(meas_.m_pEeprom->GetCheckResult(4), EEP_CHECK_NONE);
  const std::string log = ReadFileBytes(log_);
  EXPECT_NE(log.find("EEPROM Block 2: Checksumme falsch"), std::string::npos) << log;
  EXPECT_NE(log.find("EEPROM Block 4: keine Daten seit 10 s - Lesen abgebrochen (-8)"), std::string::npos) << log;

  // A later read ("Neu lesen") runs through.
  module_.noEndMarker.clear();
  FakeModule::SetCrc(module_.blocks[2], true);
  const int from = cycle_;
  meas_.m_bReadEeprom = 1;
  Connect();
  EXPECT_EQ(NonPoll(from), (std::vector<std::string>{"13:1:1:1", "13:3:1", "13:1:1:2", "13:3:1", "13:1:1:4",
                                                     "13:3:1", "13:1:1:3", "13:3:1"}));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(meas_.m_pEeprom->GetCheckResult(n), EEP_CHECK_OK) << n;
}

TEST_F(CycleTest, SilentModuleDuringBlockReadGivesUp) {
  InitWithModule();
  ASSERT_TRUE(TickUntil([&] { return meas_.GetBlockReadState() == 2; }));
  module_.silent = true;
  // The block requests time out, then ten seconds without a block frame.
  ASSERT_TRUE(TickUntil([&] { return meas_.GetBlockReadState() == 0; }, 250));
  EXPECT_NE(ReadFileBytes(log_).find("EEPROM Block 1: keine Daten"), std::string::npos);
}

// ---- Polling, fetching and the records ----

TEST_F(CycleTest, ValuesReachTheRunningChannelsByPosition) {
  InitWithModule(10, 7);
  module_.measured[5] = module_.measured[6] = true;
  Connect();
  QuietPoint();
  ASSERT_EQ(Switch({1, 2, 7}, true), 1);
  EXPECT_EQ(meas_.m_nRunningChannels, 3);
  meas_.m_bStartTimeWritten = 0;
  meas_.m_bNewValues = 0;

  // Three sets; the second without input 2.
  WaitForSet(1);
  EXPECT_EQ(meas_.m_bStartTimeWritten, 1);
  EXPECT_EQ(meas_.m_bNewValues, 1);
  EXPECT_STRNE(meas_.m_ChanList.GetAt(1)->GetStartTimeText(), "");
  meas_.m_bStartTimeWritten = 0;
  module_.measured[2] = false;
  WaitForSet(2);
  module_.measured[2] = true;
  WaitForSet(3);
  EXPECT_EQ(meas_.m_bStartTimeWritten, 0);  // only at a channel's first value

  const std::vector<Record> r1 = Records(Written(1));
  const std::vector<Record> r2 = Records(Written(2));
  ASSERT_EQ(r1.size(), 3u);
  ASSERT_EQ(r2.size(), 2u);
  EXPECT_EQ(r1[0].time, 10u);
  EXPECT_EQ(r1[1].time, 20u);
  EXPECT_EQ(r1[2].time, 30u);
  EXPECT_EQ(r2[0].time, 10u);
  EXPECT_EQ(r2[1].time, 30u);
  EXPECT_NEAR(r1[0].value, 22.6, 0.2);  // 108.79 ohm
  EXPECT_NEAR(meas_.m_ChanList.GetAt(2)->GetTemp(), 25.2, 0.2);  // 109.79 ohm
  // Position 7 has no module input.
  EXPECT_TRUE(Records(Written(7)).empty());
  EXPECT_EQ(Written(7).size(), DATAFILE_HEADER_SIZE);
  EXPECT_FALSE(meas_.m_ChanList.GetAt(7)->HasValues());
  EXPECT_EQ(meas_.m_ChanList.GetAt(1)->GetCountSinceStart(), 3u);
}

TEST_F(CycleTest, FetchWithoutNewSetWritesNothing) {
  InitWithModule(10, 2);
  Connect();
  QuietPoint();
  ASSERT_EQ(Switch({1}, true), 1);
  WaitForSet(1);
  ASSERT_EQ(Records(Written(1)).size(), 1u);

  // A fetch that times out, and one answered without a value set.
  module_.ignore = {"7"};
  ASSERT_TRUE(TickUntil([&] { return module_.Count("7:3") >= 3; }));
  Tick(45);
  module_.ignore.clear();
  module_.fetchWithoutHeader = true;
  const int fetches = module_.Count("7:3");
  ASSERT_TRUE(TickUntil([&] { return module_.Count("7:3") > fetches; }));
  Tick(3);
  EXPECT_EQ(Records(Written(1)).size(), 1u);

  // The next set is written once.
  module_.fetchWithoutHeader = false;
  const int before = module_.Count("7:3");
  ASSERT_TRUE(TickUntil([&] { return module_.Count("7:3") > before; }));
  Tick(3);
  const std::vector<Record> r = Records(Written(1));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].time, 10u);
  EXPECT_EQ(r[1].time, module_.counter * 10);
}

// A disk that fills while two channels measure: both files keep their whole
// records, the next cycle takes both failures, raises the status once and
// names both channels in one message; nothing more goes into the files.
TEST_F(CycleTest, FullDiskWhileMeasuring) {
  InitWithModule(10, 2);
  Connect();
  QuietPoint();
  ASSERT_EQ(Switch({1, 2}, true), 1);
  WaitForSet(1);
  WaitForSet(2);
  ASSERT_EQ(Written(1).size(), DATAFILE_HEADER_SIZE + 16);
  const DWORD errors = g_LogFile.GetErrorCount();
  {
    FileSizeLimit limit(DATAFILE_HEADER_SIZE + 16 + 4);
    // No cycle after the one that hands the third records over, until both
    // writers have failed: the next cycle is the test's own.
    ASSERT_TRUE(TickUntil([&] { return HaveTaken({1, 2}, 3); }));
    meas_.m_RecordWriter.Flush();
  }
  meas_.m_bStatusChanged = 0;
  Tick();
  EXPECT_EQ(meas_.m_bStatusChanged, 1);
  EXPECT_EQ(meas_.CountWriteFailures(), 2);
  const char kCause[] = "Maximale Dateigr\xF6\xDF" "e erreicht";
  std::string expected;
  for (int p : {1, 2}) {
    if (p == 2) expected += "\n\n";
    expected += "Messkanal <K" + std::to_string(p) + "> - Schreibfehler im Datenfile <" + DataFile(p) + ">: " + kCause +
                "\nDas Datenfile enth\xE4lt 2 Messwerte, weitere Werte dieses Kanals werden nicht gespeichert!";
  }
  EXPECT_EQ(meas_.TakeWriteFailureMessage(), expected);
  EXPECT_EQ(meas_.TakeWriteFailureMessage(), "");
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 2);

  WaitForSet(4);
  EXPECT_EQ(meas_.TakeWriteFailureMessage(), "");
  for (int p : {1, 2}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Written(p).size(), DATAFILE_HEADER_SIZE + 16);
    EXPECT_STREQ(meas_.m_ChanList.GetAt(p)->GetCountText(), "2");
    EXPECT_STREQ(meas_.m_ChanList.GetAt(p)->GetColumnText(CHANCOL_ONOFF), "Schreibfehler");
  }
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 2);

  // Stopped, they no longer count as failing.
  EXPECT_EQ(Switch({1, 2}, false), 2);
  EXPECT_EQ(meas_.CountWriteFailures(), 0);
  EXPECT_FALSE(meas_.m_ChanList.GetAt(1)->IsOpen());
}

// The headers are written on the files' own writers: a start on a full disk
// returns with the channels running, and the next cycle tells the failure in
// one message with the start's text and undoes the starts, as the message
// says: the channels are off, their rows name no file, no file is left, and
// with no channel left the measurement ends (nothing holds the program).
TEST_F(CycleTest, StartOnAFullDisk) {
  InitWithModule(10, 2);
  Connect();
  QuietPoint();
  {
    FileSizeLimit limit(100);  // less than a header
    ASSERT_EQ(Switch({1, 2}, true), 1);
    meas_.m_RecordWriter.Flush();
  }
  meas_.m_bStatusChanged = 0;
  Tick();
  EXPECT_EQ(meas_.m_bStatusChanged, 1);
  EXPECT_EQ(meas_.CountWriteFailures(), 0);
  EXPECT_EQ(meas_.CountRunning(), 0);
  EXPECT_EQ(meas_.IsMeasuring(), 0);
  std::string expected;
  for (int p : {1, 2}) {
    SCOPED_TRACE(p);
    if (p == 2) expected += "\n\n";
    expected += "Messkanal <K" + std::to_string(p) +
                "> - Datenfile konnte nicht geschrieben werden - Start abgebrochen!\nFehler: Maximale "
                "Dateigr\xF6\xDF" "e erreicht";
    EXPECT_EQ(FileSize(DataFile(p)), -1);
    EXPECT_FALSE(meas_.m_ChanList.GetAt(p)->IsRunning());
    EXPECT_TRUE(meas_.m_ChanList.GetAt(p)->WaitClosed(kHangBoundMs));
    // The row names no file that is not there.
    EXPECT_STREQ(meas_.m_ChanList.GetAt(p)->GetColumnText(CHANCOL_FILENAME), "");
  }
  EXPECT_EQ(meas_.TakeWriteFailureMessage(), expected);
  Tick();
  EXPECT_EQ(meas_.TakeWriteFailureMessage(), "");
  for (int p : {1, 2}) EXPECT_STREQ(meas_.m_ChanList.GetAt(p)->GetColumnText(CHANCOL_ONOFF), "Aus") << p;
  EXPECT_EQ(FileSize(DataFile(1)), -1);
}

// A channel whose start fails on its header's write while another measures:
// only that start is undone; the other channel measures on, into its file.
TEST_F(CycleTest, StartWhoseHeaderFailsLeavesTheOthersMeasuring) {
  InitWithModule(10, 2);
  Connect();
  QuietPoint();
  ASSERT_EQ(Switch({1}, true), 1);
  WaitForSet(1);
  {
    HeldFlush broken(DataFile(2));
    broken.Fail(ENOSPC);
    ASSERT_EQ(Switch({2}, true), 1);
    meas_.m_RecordWriter.Flush();
  }
  Tick();
  EXPECT_NE(meas_.TakeWriteFailureMessage().find("Messkanal <K2> - Datenfile konnte nicht geschrieben werden - "
                                                 "Start abgebrochen!"),
            std::string::npos);
  EXPECT_FALSE(meas_.m_ChanList.GetAt(2)->IsRunning());
  EXPECT_EQ(FileSize(DataFile(2)), -1);
  EXPECT_EQ(meas_.CountRunning(), 1);
  EXPECT_EQ(meas_.IsMeasuring(), 1);
  WaitForSet(3);
  EXPECT_STREQ(meas_.m_ChanList.GetAt(1)->GetColumnText(CHANCOL_ONOFF), "Messung");
  EXPECT_EQ(Records(Written(1)).size(), 3u);
}

// ---- A disk that does not answer ----

const char kNotAnswering[] = "Datentr\xE4ger antwortet nicht";
const char kLate[] = "Datentr\xE4ger verz\xF6gert";

// One channel's disk holds its flushes, or answers them late. Every time is
// the cycle's clock, which the test drives; the other files' writes take
// none of it (see Tick).
class HungDiskTest : public CycleTest {
 protected:
  CMeasChan* Chan(int position) const { return meas_.m_ChanList.GetAt(position); }
  void TickWritten() {
    Tick();
    if (!late_) return;
    ASSERT_TRUE(late_->Moved());
    // The late file's writer has taken what it was given, so that its writes
    // begin on the clock of the cycle that gave it: held, or done.
    ASSERT_TRUE(late_->Settle([&] { return !Chan(1)->IsWritePending(); }));
  }
  bool TickWrittenUntil(const std::function<bool()>& cond, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (cond()) return true;
      TickWritten();
    }
    return cond();
  }
  void WaitForSetWritten(DWORD n) {
    ASSERT_TRUE(TickWrittenUntil([&] { return module_.counter == n && module_.newData == 0; }));
    TickWritten();
    TickWritten();
  }
  // The monotonic time at which the last cycle ran.
  static std::int64_t CycleMs() { return platform::MonotonicMs() - 100; }
  // Channels 1 to `channels` run at 1 s (the bound is 10 s) and have their
  // first value on disk.
  void StartChannels(int channels) {
    InitWithModule(1, channels);
    Connect();
    QuietPoint();
    for (int p = 1; p <= channels; ++p) {
      Chan(p)->SetDataFilePath(DataFile(p).c_str());
      Chan(p)->SetOverwriteOk(TRUE);
      Chan(p)->SetOnFlag(TRUE);
    }
    ASSERT_EQ(meas_.StartStop(), 1);
    WaitForSet(1);
    meas_.m_RecordWriter.Flush();
  }
  // Then channel 1's disk holds the flush of its second.
  void StartAndHoldTheFirst(int channels) {
    StartChannels(channels);
    hung_ = std::make_unique<HeldFlush>(DataFile(1));
    WaitForSetWritten(2);
    ASSERT_TRUE(hung_->WaitUntilHeld());
  }
  // Or channel 1's disk answers each flush this late.
  void AnswerTheFirstLate(std::int64_t delayMs) {
    late_ = std::make_unique<FlappingFlush>(DataFile(1), delayMs);
  }
  // The disk answers again, or with a failure, before the next cycle.
  void Answer(int error = 0) {
    if (error != 0) {
      hung_->Fail(error);
    } else {
      hung_->Open();
    }
    Chan(1)->WaitWritten();
  }
  // Stops channel 1 and ticks until its file is closed: a late disk takes
  // its last writes as the clock moves, the close itself what it takes.
  void StopTheFirst() {
    Chan(1)->SetOnFlag(FALSE);
    meas_.StartStop();
    ASSERT_TRUE(TickWrittenUntil([&] { return !Chan(1)->IsWritePending(); }));
    ASSERT_TRUE(Chan(1)->WaitClosed(kHangBoundMs));
    TickWritten();
  }
  std::string Log() const { return ReadFileBytes(log_); }

  std::unique_ptr<HeldFlush> hung_;
  std::unique_ptr<FlappingFlush> late_;
};

// Once the file's write has been out for the bound (10 s at 1 s), its row and
// the status say that its disk does not answer, with one line in the report
// file; the other channels measure on. When the writes come back, one more
// line says after how long, and the file holds every value that the row
// counted meanwhile. The row stays red, saying that the disk is late, until
// it has kept pace for a minute.
TEST_F(HungDiskTest, RowAndStatusShowItUntilTheWritesComeBack) {
  StartAndHoldTheFirst(3);
  const DWORD errors = g_LogFile.GetErrorCount();

  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.CountWriteHangs() == 1; }));
  const std::int64_t hungAt = CycleMs();
  EXPECT_EQ(meas_.CountWriteFailures(), 0);
  for (int id : {CHANCOL_ONOFF, CHANCOL_STATUS}) EXPECT_STREQ(Chan(1)->GetColumnText(id), kNotAnswering) << id;
  // The copies that the start dialog shows tell it as well.
  EXPECT_STREQ(CMeasChan(*Chan(1)).GetColumnText(CHANCOL_STATUS), kNotAnswering);
  // Nothing is lost yet: no box.
  EXPECT_EQ(meas_.TakeWriteFailureMessage(), "");
  std::string log = Log();
  EXPECT_EQ(CountOf(log, "Datentr\xE4ger"), 1u) << log;
  // Told at the bound itself.
  EXPECT_NE(log.find("Messkanal <K1> - Datentr\xE4ger antwortet nicht seit 10 s: Datenfile <" + DataFile(1) +
                     "> (-4) - Datei: qorn_datafile"),
            std::string::npos)
      << log;
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);

  // 25 s more: the others write every value, and the row counts what came,
  // as the file will hold it.
  for (int i = 0; i < 250; ++i) TickWritten();
  for (int p : {2, 3}) {
    SCOPED_TRACE(p);
    EXPECT_STREQ(Chan(p)->GetColumnText(CHANCOL_ONOFF), "Messung");
    EXPECT_EQ(Records(ReadFileBytes(DataFile(p))).size(), Chan(p)->GetCountSinceStart());
  }
  EXPECT_GE(Chan(1)->GetCountSinceStart(), 35u);
  EXPECT_STREQ(Chan(1)->GetCountText(), std::to_string(Chan(1)->GetCountSinceStart()).c_str());
  EXPECT_STREQ(Chan(1)->GetColumnText(CHANCOL_ONOFF), kNotAnswering);
  EXPECT_EQ(meas_.CountWriteHangs(), 1);

  Answer();
  TickWritten();
  const std::int64_t answeredAt = CycleMs();
  EXPECT_EQ(meas_.CountWriteHangs(), 0);
  EXPECT_EQ(meas_.CountWriteLate(), 1);
  for (int id : {CHANCOL_ONOFF, CHANCOL_STATUS}) EXPECT_STREQ(Chan(1)->GetColumnText(id), kLate) << id;
  log = Log();
  const int outFor = static_cast<int>((answeredAt - hungAt + 10000) / 1000);
  EXPECT_GE(outFor, 35);
  EXPECT_NE(log.find("Messkanal <K1> - Datentr\xE4ger antwortet wieder nach " + std::to_string(outFor) +
                     " s: Datenfile <" + DataFile(1) + "> "),
            std::string::npos)
      << log;

  // A minute of keeping pace, and all is well again.
  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.CountWriteLate() == 0; }));
  EXPECT_EQ(CycleMs() - answeredAt, 60000);
  for (int id : {CHANCOL_ONOFF, CHANCOL_STATUS}) {
    EXPECT_STREQ(Chan(1)->GetColumnText(id), id == CHANCOL_ONOFF ? "Messung" : "Run") << id;
  }
  log = Log();
  EXPECT_EQ(CountOf(log, "Datentr\xE4ger"), 2u) << log;
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
  EXPECT_EQ(Records(Written(1)).size(), Chan(1)->GetCountSinceStart());
}

// Stopped while its disk does not answer, a channel no longer runs, but its
// row and the status stay red until its file is closed: its last values are
// not on disk yet, also when no channel runs any more. Once the file is
// closed, the report file says that the disk answered, and the row says
// "Aus".
TEST_F(HungDiskTest, StoppedChannelStaysRedUntilItsFileIsClosed) {
  StartAndHoldTheFirst(2);
  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.CountWriteHangs() == 1; }));

  Chan(1)->SetOnFlag(FALSE);
  ASSERT_EQ(meas_.StartStop(), 1);
  TickWritten();
  EXPECT_TRUE(Chan(1)->IsClosing());
  for (int id : {CHANCOL_ONOFF, CHANCOL_STATUS}) EXPECT_STREQ(Chan(1)->GetColumnText(id), kNotAnswering) << id;
  EXPECT_EQ(meas_.CountRunning(), 1);
  EXPECT_EQ(meas_.CountWriteHangs(), 1);
  Chan(2)->SetOnFlag(FALSE);
  ASSERT_EQ(meas_.StartStop(), 2);
  TickWritten();
  EXPECT_EQ(meas_.CountWriteHangs(), 1);

  Answer();
  ASSERT_TRUE(Chan(1)->WaitClosed(kHangBoundMs));
  // Closed, it has had its writes back: told at once, before a start may
  // take the channel to another file.
  EXPECT_EQ(CountOf(Log(), "Messkanal <K1> - Datentr\xE4ger antwortet wieder"), 1u);
  TickWritten();
  EXPECT_STREQ(Chan(1)->GetColumnText(CHANCOL_ONOFF), "Aus");
  EXPECT_EQ(meas_.CountWriteHangs(), 0);
  const std::string log = Log();
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet nicht"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet wieder"), 1u) << log;
}

// The disk answered again, but late, and holds the next flush a few seconds
// when the channel is stopped: its row and the status keep saying that the
// disk is late until the file is closed, also with no channel running.
TEST_F(HungDiskTest, StoppedLateChannelStaysRedUntilItsFileIsClosed) {
  StartAndHoldTheFirst(2);
  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.CountWriteHangs() == 1; }));
  Answer();
  hung_.reset();
  hung_ = std::make_unique<HeldFlush>(DataFile(1));
  WaitForSetWritten(Chan(1)->GetLastCounter() + 1);
  ASSERT_TRUE(hung_->WaitUntilHeld());
  ASSERT_EQ(meas_.CountWriteLate(), 1);

  for (int p : {1, 2}) Chan(p)->SetOnFlag(FALSE);
  ASSERT_EQ(meas_.StartStop(), 2);
  for (int i = 0; i < 50; ++i) TickWritten();
  EXPECT_TRUE(Chan(1)->IsClosing());
  for (int id : {CHANCOL_ONOFF, CHANCOL_STATUS}) EXPECT_STREQ(Chan(1)->GetColumnText(id), kLate) << id;
  EXPECT_EQ(meas_.CountWriteLate(), 1);
  EXPECT_EQ(meas_.CountWriteHangs(), 0);

  Answer();
  ASSERT_TRUE(Chan(1)->WaitClosed(kHangBoundMs));
  TickWritten();
  EXPECT_STREQ(Chan(1)->GetColumnText(CHANCOL_ONOFF), "Aus");
  EXPECT_EQ(meas_.CountWriteLate(), 0);
}

// The window is held up (no cycle runs) while the disk holds a flush for
// 12 s, twice: no look sees the write out for the bound, yet each is a hang.
// The first is told with its end, the second counted, and the end tells it.
TEST_F(HungDiskTest, HangsBetweenTwoLooksAreToldAndCountedToo) {
  StartAndHoldTheFirst(2);
  for (int i = 0; i < 2; ++i) {
    if (i > 0) {
      hung_.reset();
      hung_ = std::make_unique<HeldFlush>(DataFile(1));
      // A value a second: in two seconds one goes to the held file.
      for (int t = 0; t < 20; ++t) TickWritten();
      ASSERT_TRUE(hung_->WaitUntilHeld());
    }
    ASSERT_EQ(meas_.CountWriteHangs(), 0);
    platform::AdvanceClockMs(12000);
    Answer();
    TickWritten();
    EXPECT_EQ(meas_.CountWriteLate(), 1) << i;
  }
  meas_.Exit();
  const std::string log = Log();
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet nicht seit 12 s"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet wieder nach 12 s"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortete 1 mal verz\xF6gert (l\xE4ngste "), 1u) << log;
  // The second write was out 12 s and the ticks that saw it begin.
  const unsigned long longest = SumAfter(log, "mal verz\xF6gert (l\xE4ngste ");
  EXPECT_GE(longest, 12u) << log;
  EXPECT_LE(longest, 14u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K2>"), 0u) << log;
}

// The disk answers with a failure: the row and the status tell the write
// failure, and the report file has its line and no line that the disk
// answered again.
TEST_F(HungDiskTest, WriteThatFailsAtLastShowsAsAWriteFailure) {
  StartAndHoldTheFirst(2);
  meas_.SetWriteHungBound(std::chrono::milliseconds(0));
  TickWritten();
  ASSERT_EQ(meas_.CountWriteHangs(), 1);

  Answer(EIO);
  TickWritten();
  EXPECT_EQ(meas_.CountWriteHangs(), 0);
  EXPECT_EQ(meas_.CountWriteLate(), 0);
  EXPECT_EQ(meas_.CountWriteFailures(), 1);
  EXPECT_STREQ(Chan(1)->GetColumnText(CHANCOL_ONOFF), "Schreibfehler");
  EXPECT_NE(meas_.TakeWriteFailureMessage(), "");
  TickWritten();
  const std::string log = Log();
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet nicht"), 1u) << log;
  EXPECT_EQ(CountOf(log, "antwortet wieder"), 0u) << log;
  EXPECT_EQ(CountOf(log, "fehlgeschlagen"), 1u) << log;
}

// A disk that answers every flush just over the bound, as a slow share does,
// for three minutes: the report file has its first hang and its end, and at
// the stop how often it answered late and how late at most; the row and the
// status stay red while it flaps, and the file holds every value.
TEST_F(HungDiskTest, FlappingDiskWritesAFewLinesAndStaysRed) {
  DataFilesInMemory();
  StartChannels(2);
  AnswerTheFirstLate(11000);
  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.CountWriteHangs() == 1; }));
  const std::int64_t from = CycleMs();
  int looks = 0;
  int red = 0;
  while (CycleMs() - from < 180000) {
    TickWritten();
    ++looks;
    if ((Chan(1)->IsWriteHung() || Chan(1)->IsWriteLate()) && meas_.CountWriteHangs() + meas_.CountWriteLate() == 1) ++red;
    ASSERT_STREQ(Chan(2)->GetColumnText(CHANCOL_ONOFF), "Messung");
  }
  EXPECT_EQ(red, looks);
  EXPECT_GE(late_->Flushes(), 16);
  StopTheFirst();

  const std::string log = Log();
  EXPECT_LE(CountOf(log, "Messkanal <K1>"), 4u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet nicht seit 10 s"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet wieder nach 11 s"), 1u) << log;
  EXPECT_EQ(CountOf(log, " mal verz\xF6gert (l\xE4ngste 11 s): Datenfile <" + DataFile(1) + "> (-4)"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K2>"), 0u) << log;
  EXPECT_EQ(Records(Written(1)).size(), Chan(1)->GetCountSinceStart());
  EXPECT_GE(Chan(1)->GetCountSinceStart(), 190u);
  EXPECT_FALSE(late_->TimedOut());
}

// The program ends while a flapping disk holds a flush again: its writer
// gets its while to close the file, and then the report file tells how often
// the disk answered late, with the hang going on, before the line that names
// the file left behind.
TEST_F(HungDiskTest, EndWhileTheDiskIsSlowTellsItsCount) {
  DataFilesInMemory();
  StartChannels(2);
  AnswerTheFirstLate(11000);
  // A few flushes, and the next one out for the bound: held for a second more.
  ASSERT_TRUE(TickWrittenUntil([&] { return late_->Flushes() >= 4; }));
  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.CountWriteHangs() == 0; }));
  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.CountWriteHangs() == 1; }));
  const long flushes = late_->Flushes();

  meas_.Exit();
  const std::string log = Log();
  const std::string count = "Messkanal <K1> - Datentr\xE4ger antwortete " + std::to_string(flushes) +
                            " mal verz\xF6gert (l\xE4ngste 11 s) und antwortet nicht seit 10 s: Datenfile <" +
                            DataFile(1) + "> (-4)";
  const std::size_t at = log.find(count);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_LT(at, log.find("Programm Ende - Datenfiles nicht rechtzeitig geschlossen, letzte Messwerte fehlen evtl.: " +
                         DataFile(1) + " (-12)"))
      << log;
  // Every hang is told or counted: the first, and the rest with the one going on.
  EXPECT_EQ(SumAfter(log, "Messkanal <K1> - Datentr\xE4ger antwortete "), static_cast<unsigned long>(flushes)) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <K2>"), 0u) << log;
}

// The disk flapped, and answers in time again: the end closes the file and
// tells at once how often it answered late.
TEST_F(HungDiskTest, EndAfterTheDiskAnswersAgainTellsItsCount) {
  DataFilesInMemory();
  StartChannels(1);
  AnswerTheFirstLate(11000);
  ASSERT_TRUE(TickWrittenUntil([&] { return late_->Flushes() >= 3 && meas_.CountWriteLate() == 1; }));
  const long flushes = late_->Flushes();
  late_.reset();
  ASSERT_TRUE(TickWrittenUntil([&] { return !Chan(1)->IsWritePending(); }));

  meas_.Exit();
  const std::string log = Log();
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortete " + std::to_string(flushes - 1) +
                             " mal verz\xF6gert (l\xE4ngste 11 s): Datenfile <" + DataFile(1) + "> (-4)"),
            1u)
      << log;
  EXPECT_EQ(CountOf(log, "nicht rechtzeitig geschlossen"), 0u) << log;
  EXPECT_EQ(Records(ReadFileBytes(DataFile(1))).size(), Chan(1)->GetCountSinceStart());
}

// A week unattended with faults that keep coming back: the data file's disk
// answers every flush just over the bound, the module drops out for half a
// minute every 20 minutes, and every 7 minutes the window is held up for
// 3 s, so that value sets are missed. Each fault costs a few lines an hour
// at most, and the report file stays far below its limit; yet every hang,
// drop-out and missed value is told or counted in a line. (Under the
// sanitizers, which slow the cycle many times over, a day of it.)
TEST_F(HungDiskTest, AWeekOfRecurringFaultsKeepsTheReportFileSmall) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int kDays = 1;
#else
  constexpr int kDays = 7;
#endif
  // A disk in memory: the week's flushes are the held ones, not the test
  // machine's.
  DataFilesInMemory();
  module_.journal = false;
  StartChannels(1);
  AnswerTheFirstLate(11000);
  constexpr std::int64_t kDay = 24 * 3600 * 1000LL;
  const std::int64_t from = CycleMs();
  std::vector<long> perDay;
  long before = FileSize(log_);
  unsigned long dropOuts = 0;
  for (int day = 0; day < kDays; ++day) {
    while (CycleMs() - from < (day + 1) * kDay) {
      const std::int64_t t = CycleMs() - from;
      const bool silent = t % (20 * 60 * 1000) < 30 * 1000;
      if (silent && !module_.silent) ++dropOuts;
      module_.silent = silent;
      if (t % (7 * 60 * 1000) == 0) platform::AdvanceClockMs(3000);
      TickWritten();
    }
    const long size = FileSize(log_);
    perDay.push_back(size - before);
    before = size;
  }
  module_.silent = false;
  ASSERT_TRUE(TickWrittenUntil([&] { return meas_.m_bConnectionOk == 1; }));
  StopTheFirst();
  meas_.Exit();

  const std::string log = Log();
  for (std::size_t d = 0; d < perDay.size(); ++d) EXPECT_LT(perDay[d], 20000) << "day " << d + 1;
  // What the rule allows each fault: its first occurrence and its end, then
  // a summary an hour, and one at the end.
  const std::size_t perFault = 24 * kDays + 2;
  EXPECT_LE(CountOf(log, "Messkanal <K1>"), perFault) << log;
  EXPECT_LE(CountOf(log, "\nModul "), perFault) << log;
  EXPECT_LE(CountOf(log, "nicht vom Modul abgeholt"), perFault) << log;
  EXPECT_LT(log.size(), 200000u * kDays / 7);
  EXPECT_EQ(CountOf(log, "Messkanal <K1> - Datentr\xE4ger antwortet nicht seit"), 1u);
  EXPECT_EQ(SumAfter(log, "Messkanal <K1> - Datentr\xE4ger antwortete ") + 1, static_cast<unsigned long>(late_->Flushes()));
  EXPECT_EQ(CountOf(log, "Modul antwortet nicht seit"), 1u);
  // The lines that begin "Modul <n> mal".
  EXPECT_EQ(SumAfter(log, "\nModul ") + 1, dropOuts);
  const std::vector<Record> records = Records(Written(1));
  EXPECT_EQ(SumOfLinesWith(log, "nicht vom Modul abgeholt"), Chan(1)->GetCountSinceStart() - records.size());
  // The file holds every value the module handed out, up to the last.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().time, Chan(1)->GetLastCounter());
  EXPECT_FALSE(late_->TimedOut());
}

// The bound: 10 s, and two measuring intervals at least.
TEST(WriteHungBound, TenSecondsAndTwoIntervalsAtLeast) {
  using std::chrono::seconds;
  const struct {
    DWORD interval;
    seconds bound;
  } cases[] = {{1, seconds(10)}, {5, seconds(10)}, {6, seconds(12)}, {60, seconds(120)}, {255, seconds(510)}};
  CMeasure meas;
  for (const auto& c : cases) {
    meas.m_nInterval = c.interval;
    EXPECT_EQ(meas.GetWriteHungBound(), c.bound) << c.interval;
  }
  meas.SetWriteHungBound(std::chrono::milliseconds(5));
  EXPECT_EQ(meas.GetWriteHungBound(), std::chrono::milliseconds(5));
  meas.SetDefaults();
  EXPECT_EQ(meas.GetWriteHungBound(), seconds(120));
}

// ---- Start and stop ----

TEST_F(CycleTest, StartStopCommands) {
  InitWithModule(10, 5);
  Connect();

  // Channels 1 and 3 from idle: inputs at once, the start two cycles later.
  QuietPoint();
  meas_.m_bStatusChanged = 0;
  int from = cycle_;
  EXPECT_EQ(Switch({1, 3}, true), 1);
  EXPECT_EQ(meas_.m_nRunningChannels, 2);
  EXPECT_EQ(meas_.IsMeasuring(), 1);
  EXPECT_EQ(meas_.m_bStatusChanged, 1);
  Tick(4);
  EXPECT_EQ(module_.CycleOf("12:1:0:1:0", from), from + 1);
  EXPECT_EQ(module_.CycleOf("4:1", from), from + 3);

  // Channel 2 joins: new inputs, no new start.
  QuietPoint();
  from = cycle_;
  EXPECT_EQ(Switch({2}, true), 1);
  Tick(5);
  EXPECT_EQ(NonPoll(from), std::vector<std::string>{"12:1:1:1:0"});

  // Some off: new inputs only.
  QuietPoint();
  from = cycle_;
  EXPECT_EQ(Switch({1, 2}, false), 1);
  Tick(5);
  EXPECT_EQ(NonPoll(from), std::vector<std::string>{"12:0:0:1:0"});

  // The last one off: the stop, no inputs.
  QuietPoint();
  from = cycle_;
  EXPECT_EQ(Switch({3}, false), 2);
  EXPECT_EQ(meas_.IsMeasuring(), 0);
  EXPECT_EQ(meas_.m_nRunningChannels, 0);
  Tick(5);
  EXPECT_EQ(NonPoll(from), std::vector<std::string>{"4:3"});

  // Nothing running and nothing switched: no command.
  from = cycle_;
  EXPECT_EQ(meas_.StartStop(), 2);
  Tick(5);
  EXPECT_TRUE(NonPoll(from).empty());

  // Only position 5: all four input flags 0, and the start.
  QuietPoint();
  from = cycle_;
  EXPECT_EQ(Switch({5}, true), 1);
  Tick(5);
  EXPECT_EQ(NonPoll(from), (std::vector<std::string>{"12:0:0:0:0", "4:1"}));

  // No channels: refused, no status change.
  CMeasure empty;
  EXPECT_EQ(empty.StartStop(), -1);
  EXPECT_EQ(empty.m_bStatusChanged, 0);
}

// A list shorter than the four inputs of the command; then the poll's rhythm:
// identifications a fixed period apart, whether a fetch follows or not, that
// is 10 cycles and at most half the interval; a fetch two cycles after the
// identification that found a new set; and every set in the data file.
struct PollRhythmCase {
  int interval;
  int period;  // cycles from identification to identification
};

class PollRhythm : public CycleTest, public ::testing::WithParamInterface<PollRhythmCase> {};

TEST_P(PollRhythm, ShortListInputsAndPollRhythm) {
  const PollRhythmCase c = GetParam();
  InitWithModule(c.interval, 2);
  Connect();
  QuietPoint();
  const int from = cycle_;
  ASSERT_EQ(Switch({2}, true), 1);
  EXPECT_EQ(meas_.GetPollPeriod(), c.period);
  Tick(300);
  ASSERT_TRUE(TickUntil([&] { return module_.newData == 0 && meas_.GetPollState() == 1 && !meas_.m_CmdSeq.IsBusy(); }));
  const std::vector<std::string> nonPoll = NonPoll(from);
  ASSERT_GE(nonPoll.size(), 2u);
  EXPECT_EQ(nonPoll[0], "12:0:1:0:0");
  EXPECT_EQ(nonPoll[1], "4:1");

  int previous = 0;
  int fetches = 0;
  for (const FakeModule::Received& r : module_.received) {
    if (r.cycle <= from + 10) continue;
    if (r.text == "7:3") {
      EXPECT_EQ(r.cycle - previous, 2) << "at cycle " << r.cycle;
      ++fetches;
    } else if (r.text == "1") {
      if (previous != 0) {
        EXPECT_EQ(r.cycle - previous, c.period) << "at cycle " << r.cycle;
      }
      previous = r.cycle;
    }
  }
  EXPECT_GE(fetches, 2);
  EXPECT_EQ(Records(Written(2)).size(), module_.counter);
}

INSTANTIATE_TEST_SUITE_P(Intervals, PollRhythm,
                         ::testing::Values(PollRhythmCase{1, 5}, PollRhythmCase{2, 10}, PollRhythmCase{10, 10}),
                         [](const ::testing::TestParamInfo<PollRhythmCase>& info) {
                           return std::to_string(info.param.interval) + "s";
                         });

TEST_F(CycleTest, StartBeforeConnectingWaitsForTheConnection) {
  InitWithModule();
  ASSERT_EQ(Switch({1}, true), 1);
  Connect();
  const std::vector<std::string> texts = NonPoll();
  ASSERT_GE(texts.size(), 4u);
  // The inputs were queued first; the start follows once connected.
  EXPECT_EQ(texts[0], "12:1:0:0:0");
  EXPECT_EQ(module_.Count("4:1"), 1);
  EXPECT_GT(module_.CycleOf("4:1"), module_.CycleOf("4:3"));
}

TEST_F(CycleTest, TriggerModes) {
  struct Case {
    int mode;
    int second;
    int ms;
    int fireCycle;  // the cycle (from 1) at which the wait ends
  };
  const Case cases[] = {
      {TRIGGER_NOW, 17, 450, 1},     {TRIGGER_SECOND, 17, 0, 1},    {TRIGGER_SECOND, 17, 50, 1},
      {TRIGGER_SECOND, 17, 99, 1},   {TRIGGER_SECOND, 17, 100, 10}, {TRIGGER_SECOND, 17, 150, 10},
      {TRIGGER_MINUTE, 30, 0, 301},  {TRIGGER_MINUTE, 59, 950, 2},  {TRIGGER_MINUTE, 0, 0, 1},
      {TRIGGER_MINUTE, 0, 999, 1},
  };
  InitWithModule(10, 2);
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.second << "." << c.ms);
    QuietPoint();
    meas_.m_nTriggerMode = c.mode;
    platform::SetManualUtc(MakeUtc100ns(2022, 3, 5, 12, c.second == 0 ? 1 : 0, c.second, c.ms));
    const int from = cycle_;
    ASSERT_EQ(Switch({1}, true), 1);
    int fired = 0;
    for (int i = 1; i <= 400 && fired == 0; ++i) {
      Tick();
      if (meas_.GetTimeSyncState() >= 2) fired = i;
    }
    EXPECT_EQ(fired, c.fireCycle);
    Connect();
    // The start is queued in the cycle after the wait ended.
    EXPECT_GE(module_.CycleOf("4:1", from), from + c.fireCycle + 2);
    EXPECT_LE(module_.CycleOf("4:1", from), from + c.fireCycle + 3);
    ASSERT_EQ(Switch({1}, false), 2);
    Connect();
  }
}

TEST_F(CycleTest, StopWhileTheStartWaitsReplacesIt) {
  InitWithModule(10, 2);
  Connect();
  meas_.m_nTriggerMode = TRIGGER_MINUTE;
  platform::SetManualUtc(MakeUtc100ns(2022, 3, 5, 12, 0, 10));
  ASSERT_EQ(Switch({1}, true), 1);
  Tick(5);
  EXPECT_EQ(meas_.GetTimeSyncState(), 1);
  ASSERT_EQ(Switch({1}, false), 2);
  Connect();
  EXPECT_EQ(module_.Count("4:1"), 0);
  EXPECT_EQ(module_.Count("4:3"), 2);  // the connect's and this one
}

// The module misses the start command: the loss is reported once and shown,
// and once the module answers the poll again the start goes out anew, at its
// trigger as the first one did; the records count from it.
TEST_F(CycleTest, LostStartIsSentAgainAtItsTrigger) {
  InitWithModule(10, 2);
  Connect();
  QuietPoint();
  meas_.m_nTriggerMode = TRIGGER_MINUTE;
  platform::SetManualUtc(MakeUtc100ns(2022, 3, 5, 12, 0, 50));
  module_.lose = {{"4:1", 1}};
  ASSERT_EQ(Switch({1}, true), 1);
  ASSERT_TRUE(TickUntil([&] { return module_.Count("4:1") == 1; }, 200));
  // From its lost start on the module answers no poll for a while: the start
  // is armed by nothing else, not even waiting for its trigger.
  module_.ignore = {"1"};
  ASSERT_TRUE(TickUntil([&] { return StartLossLines() == 1; }, 200));
  EXPECT_TRUE(meas_.IsStartIncomplete());
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(meas_.GetTimeSyncState(), 0) << "armed " << i << " cycles after the loss";
    Tick();
  }
  module_.ignore.clear();
  const int silentUntil = cycle_;
  ASSERT_TRUE(TickUntil([&] { return meas_.GetTimeSyncState() != 0; }, 100));
  // Armed in the cycle that read the answer to the first poll after the silence.
  const int answeredPoll = module_.CycleOf("1", silentUntil);
  ASSERT_GT(answeredPoll, silentUntil);
  EXPECT_EQ(cycle_, answeredPoll + 1);
  EXPECT_EQ(meas_.m_bConnectionOk, 1);
  EXPECT_EQ(meas_.m_strConnection, "Modul nicht gestartet");

  ASSERT_TRUE(TickUntil([&] { return module_.Count("4:1") == 2; }, 700));
  const int first = module_.CycleOf("4:1");
  EXPECT_EQ(module_.CycleOf("4:1", first), first + 600);  // the next full minute
  Tick(2);
  EXPECT_FALSE(meas_.IsStartIncomplete());
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");

  WaitForSet(3);
  const std::vector<Record> records = Records(Written(1));
  ASSERT_EQ(records.size(), 3u);
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].time, 10 * (i + 1)) << i;
  EXPECT_EQ(StartLossLines(), 1);
}

// The module takes the start, but its answer is lost, twice: what it measures
// meanwhile is fetched and not recorded, and no start time is stamped, until
// the start has been sent again and confirmed.
TEST_F(CycleTest, UnconfirmedStartRecordsNothing) {
  InitWithModule(2, 2);
  Connect();
  QuietPoint();
  module_.loseAnswer = {{"4:1", 2}};
  ASSERT_EQ(Switch({1}, true), 1);
  const CMeasChan* chan = meas_.m_ChanList.GetAt(1);
  bool stampedEarly = false;
  ASSERT_TRUE(TickUntil(
      [&] {
        if (chan->HasValues() || !chan->IsStartTimePending()) stampedEarly = true;
        return !meas_.IsStartIncomplete();
      },
      300));
  EXPECT_FALSE(stampedEarly);
  EXPECT_EQ(module_.Count("4:1"), 3);
  EXPECT_GE(module_.Count("7:3"), 2);
  EXPECT_EQ(Written(1).size(), DATAFILE_HEADER_SIZE);
  EXPECT_EQ(StartLossLines(), 1);

  WaitForSet(3);
  const std::vector<Record> records = Records(Written(1));
  ASSERT_EQ(records.size(), 3u);
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].time, 2 * (i + 1)) << i;
  EXPECT_EQ(chan->GetCountSinceStart(), 3u);
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");
}

TEST_F(CycleTest, LostStartOfStoppedChannelsIsNotSentAgain) {
  InitWithModule(10, 2);
  Connect();
  QuietPoint();
  module_.lose = {{"4:1", 1}};
  ASSERT_EQ(Switch({1}, true), 1);
  ASSERT_TRUE(TickUntil([&] { return StartLossLines() == 1; }, 100));
  ASSERT_EQ(Switch({1}, false), 2);
  EXPECT_FALSE(meas_.IsStartIncomplete());
  EXPECT_EQ(meas_.m_strConnection, "Verbindung OK");
  Tick(100);
  EXPECT_EQ(module_.Count("4:1"), 1);
  EXPECT_EQ(module_.Count("4:3"), 2);  // the connect's and this one
}

struct FakeCombo : ITriggerCombo {
  void ResetContent() override { items.clear(); }
  int AddString(const char* text) override {
    items.push_back({text, 99});
    return static_cast<int>(items.size()) - 1;
  }
  void SetItemData(int index, DWORD data) override { items[static_cast<size_t>(index)].second = data; }
  std::vector<std::pair<std::string, DWORD>> items = {{"old", 7}};
};

TEST(TriggerCombo, ThreeEntries) {
  CMeasure meas;
  FakeCombo combo;
  EXPECT_EQ(meas.FillTriggerCombo(&combo), 0);
  const std::vector<std::pair<std::string, DWORD>> expected = {
      {"Sofort", 0}, {"Volle Sekunde", 1}, {"Volle Minute", 2}};
  EXPECT_EQ(combo.items, expected);
  EXPECT_EQ(meas.FillTriggerCombo(nullptr), 0);
  EXPECT_EQ(meas.m_nTriggerMode, TRIGGER_NOW);
}

}  // namespace
