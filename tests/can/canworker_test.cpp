// Frames through the worker thread, end to end: program -> transmit FIFO ->
// worker -> library -> bus, and bus -> library -> worker -> receive FIFO.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "can/cankvaser.h"
#include "can_sim_util.h"

namespace {

using cantest::Lines;
using cantest::WaitUntil;

bool HasLine(const std::string& log, const std::string& line) {
  for (const auto& l : Lines(log)) {
    if (l == line) return true;
  }
  return false;
}

class CanWorkerTest : public cantest::SimTest {
 protected:
  // The workers end before the fixture unloads the library.
  void TearDown() override {
    can_.CanClose();
    cantest::SimTest::TearDown();
  }

  // Opens the library, starts the first channel at 500 kBit/s and its worker.
  void Start() {
    ASSERT_EQ(can_.CanOpen(), 0);
    ASSERT_EQ(can_.StartChannel(nullptr, "", "500kBaud", 1), 0);
    ASSERT_EQ(can_.StartThread(), 0);
    ch_ = can_.m_ChanInfo[0].ptCanKvaserChannel;
    ASSERT_NE(ch_, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return rec().m_bThreadRunning.load() == 1; }));
  }

  bool WorkerEnded() { return WaitForSingleObject(rec().m_pThread, 0) == WAIT_OBJECT_0; }

  CanChannelInfo& rec() { return can_.m_ChanInfo[0]; }

  void Inject(int id, int n) {
    const BYTE data[8] = {BYTE(n), BYTE(n >> 8), 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(canSimInject(id, data, 8, 0), 1);
  }

  CCanKvaser can_;
  CCanKvaserChannel* ch_ = nullptr;
};

TEST_F(CanWorkerTest, FramesFlowBothWaysInOrder) {
  canSimModuleSetPresent(0);  // no module answering the frames on 100
  Start();
  constexpr int kFrames = 300;

  // Program to bus; the frames go out with flags 0 and the low 8 bits of dlc.
  for (int i = 0; i < kFrames; ++i) {
    CanMsg m{};
    m.id = 100;
    m.data[0] = static_cast<BYTE>(i);
    m.data[1] = static_cast<BYTE>(i >> 8);
    m.dlc = 0x100 | (i % 9);
    m.flags = 0x55;
    ASSERT_EQ(ch_->PushTx(m), 1);
  }
  ASSERT_TRUE(WaitUntil([] { return canSimWrittenCount() == kFrames; }));
  for (int i = 0; i < kFrames; ++i) {
    std::int32_t id = 0;
    BYTE data[8] = {};
    std::uint32_t dlc = 0, flags = 1;
    ASSERT_EQ(canSimTakeWritten(&id, data, &dlc, &flags), canOK);
    EXPECT_EQ(id, 100);
    EXPECT_EQ(dlc, static_cast<std::uint32_t>(i % 9));
    EXPECT_EQ(flags, 0u);
    if (dlc >= 2) {
      EXPECT_EQ(data[0] | data[1] << 8, i);
    }
  }

  // Bus to program.
  for (int i = 0; i < kFrames; ++i) Inject(101 + i % 4, i);
  ASSERT_TRUE(WaitUntil([&] { return rec().m_nRxCount.load() == kFrames; }));
  for (int i = 0; i < kFrames; ++i) {
    CanMsg m{};
    ASSERT_EQ(ch_->PopRx(&m), 1);
    EXPECT_EQ(m.id, 101 + i % 4);
    EXPECT_EQ(m.data[0] | m.data[1] << 8, i);
    EXPECT_EQ(m.dlc, 8u);
  }
  EXPECT_EQ(ch_->RxNotEmpty(), 0);
  EXPECT_EQ(rec().m_nRxDropCount.load(), 0);
  EXPECT_EQ(rec().m_nErrCount.load(), 0);
  EXPECT_EQ(rec().m_bThreadRunning.load(), 1);

  // A second node on the bus sees what the program writes.
  const std::int32_t peer = canOpenChannel(1, 8);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(canBusOn(peer), canOK);
  CanMsg out{};
  out.id = 100;
  out.dlc = 2;
  out.data[0] = 0xAB;
  ch_->PushTx(out);
  ASSERT_TRUE(WaitUntil([&] { return canSimPending(peer) == 1; }));
  long id = 0;
  BYTE data[8] = {};
  unsigned int dlc = 0, flags = 0;
  unsigned long time = 0;
  ASSERT_EQ(canRead(peer, &id, data, &dlc, &flags, &time), canOK);
  EXPECT_EQ(id, 100);
  EXPECT_EQ(data[0], 0xAB);
  canClose(peer);

  EXPECT_EQ(can_.StopThread(), 0);
  EXPECT_EQ(rec().m_bThreadRunning.load(), 0);
  EXPECT_TRUE(HasLine(can_.GetInfoLog(), "Kvaser Treiber Thread - Kvaser_Virtual_1_1 - ON Bus"));
  EXPECT_TRUE(HasLine(can_.GetInfoLog(), "Kvaser Treiber Thread - Kvaser_Virtual_1_1 - OFF Bus"));
}

TEST_F(CanWorkerTest, DeviceOnTheBusAnswersThroughTheWorker) {
  canSimModuleSetPresent(0);
  canSimAddEchoNode(100, 101);
  Start();
  for (int i = 0; i < 20; ++i) {
    CanMsg m{};
    m.id = i % 2 ? 100 : 102;  // the device answers 100 only
    m.dlc = 1;
    m.data[0] = static_cast<BYTE>(i);
    ch_->PushTx(m);
  }
  ASSERT_TRUE(WaitUntil([&] { return rec().m_nRxCount.load() == 10; }));
  for (int i = 1; i < 20; i += 2) {
    CanMsg m{};
    ASSERT_EQ(ch_->PopRx(&m), 1);
    EXPECT_EQ(m.id, 101);
    EXPECT_EQ(m.data[0], i);
  }
  EXPECT_EQ(canSimWrittenCount(), 20) << "the answers are the device's, not the channel's";
}

// On a bus shared with other equipment: an extended frame, a remote request
// and an error frame under the module's answer identifier are not its
// answers. They stay out of the receive FIFO and are counted in the log.
TEST_F(CanWorkerTest, OnlyStandardDataFramesReachTheFifo) {
  canSimModuleSetPresent(0);
  Start();
  const BYTE data[8] = {0xEE, 1, 2, 3, 4, 5, 6, 7};
  const struct {
    std::uint32_t flags;
    bool kept;
  } frames[] = {
      {canMSG_EXT, false}, {canMSG_STD, true},          {canMSG_RTR | canMSG_STD, false},
      {0, true},           {canMSG_ERROR_FRAME, false}, {canMSG_STD | 0x200, true},  // a standard frame after an overrun
  };
  for (const auto& f : frames) ASSERT_EQ(canSimInject(101, data, 8, f.flags), 1);
  ASSERT_TRUE(WaitUntil([&] { return rec().m_nRxCount.load() + rec().m_nRxForeignCount.load() == 6; }));
  EXPECT_EQ(rec().m_nRxCount.load(), 3);
  EXPECT_EQ(rec().m_nRxForeignCount.load(), 3);
  for (const auto& f : frames) {
    if (!f.kept) continue;
    CanMsg m{};
    ASSERT_EQ(ch_->PopRx(&m), 1);
    EXPECT_EQ(m.flags, f.flags);
  }
  EXPECT_EQ(ch_->RxNotEmpty(), 0);
  EXPECT_EQ(rec().m_nErrCount.load(), 0) << "not an error of this program";

  EXPECT_EQ(can_.StopThread(), 0);
  const auto info = Lines(can_.GetInfoLog());
  const std::string prefix = "Kvaser Treiber Thread - Kvaser_Virtual_1_1 - Rahmen ignoriert (kein Standard-Datenrahmen): ";
  EXPECT_TRUE(HasLine(can_.GetInfoLog(), prefix + "Id=101 Flags=0x4")) << "the first one as it came";
  ASSERT_GE(info.size(), 2u);
  EXPECT_EQ(info[info.size() - 2], prefix + "3");
  EXPECT_EQ(info.back(), "Kvaser Treiber Thread - Kvaser_Virtual_1_1 - OFF Bus");
}

TEST_F(CanWorkerTest, FullReceiveFifoDropsAndCounts) {
  Start();
  for (int i = 0; i < 1005; ++i) Inject(103, i);
  ASSERT_TRUE(WaitUntil([&] { return rec().m_nRxCount.load() == 1005; }));
  EXPECT_EQ(rec().m_nRxDropCount.load(), 6);
  for (int i = 0; i < 999; ++i) {
    CanMsg m{};
    ASSERT_EQ(ch_->PopRx(&m), 1);
    EXPECT_EQ(m.data[0] | m.data[1] << 8, i);
  }
  EXPECT_EQ(ch_->RxNotEmpty(), 0);

  // A new worker counts its own frames.
  EXPECT_EQ(can_.StopThread(), 0);
  ASSERT_EQ(can_.StartThread(), 0);
  ASSERT_TRUE(WaitUntil([&] { return rec().m_bThreadRunning.load() == 1; }));
  EXPECT_EQ(rec().m_nRxCount.load(), 0);
  EXPECT_EQ(rec().m_nRxDropCount.load(), 0);
}

TEST_F(CanWorkerTest, FullTransmitFifoDropsAndCounts) {
  ASSERT_EQ(can_.CanOpen(), 0);
  ASSERT_EQ(can_.StartChannel(nullptr, "", "500kBaud", 1), 0);
  CCanKvaserChannel* ch = can_.m_ChanInfo[0].ptCanKvaserChannel;
  CanMsg m{};
  for (int i = 0; i < 999; ++i) ASSERT_EQ(ch->PushTx(m), 1);  // no worker drains it
  EXPECT_EQ(ch->PushTx(m), -1);
  EXPECT_EQ(ch->m_nTxDropCount.load(), 1);
  // Started now, the worker sends what waited at the first kick.
  ASSERT_EQ(can_.StartThread(), 0);
  ch->KickTransmit();
  ASSERT_TRUE(WaitUntil([] { return canSimWrittenCount() == 999; }));
}

TEST_F(CanWorkerTest, ReadErrorEndsTheWorkerVisibly) {
  Start();
  canSimFail("canRead", canERR_INVHANDLE, 0, 1);
  Inject(101, 1);
  ASSERT_TRUE(WaitUntil([&] { return WorkerEnded(); }));
  EXPECT_EQ(rec().m_bThreadRunning.load(), 0);
  const auto errors = Lines(can_.GetErrorLog());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Error in Thread - canRead - stat= -10 - canERR_INVHANDLE - Handle is invalid");
  EXPECT_EQ(rec().m_nErrCount.load(), 1);
  EXPECT_TRUE(HasLine(can_.GetInfoLog(), "Kvaser Treiber Thread - Kvaser_Virtual_1_1 - OFF Bus"));
  ch_->UpdateStatusText();
  EXPECT_EQ(ch_->m_strStatus, "CAN ON Bus - Thread stopped: canRead stat= -10");
  EXPECT_EQ(can_.StopThread(), 0) << "an ended worker is not waited for";

  // A worker started anew on the same channel runs with a clean slate.
  ASSERT_EQ(can_.StartThread(), 0);
  ASSERT_TRUE(WaitUntil([&] { return rec().m_bThreadRunning.load() == 1; }));
  EXPECT_EQ(rec().m_nErrCount.load(), 0);
  ch_->UpdateStatusText();
  EXPECT_EQ(ch_->m_strStatus, "CAN ON Bus");
}

TEST_F(CanWorkerTest, WaitServesStopThenReceiveThenTransmit) {
  canSimModuleSetPresent(0);
  Start();
  // Hold the worker inside a wake-up while both of its events are raised.
  canSimHang("canReadStatus", 1);
  Inject(101, 0);
  ASSERT_TRUE(WaitUntil([] { return canSimHungCalls() == 1; }));
  const int before = canSimJournalCount();
  Inject(102, 1);
  ASSERT_EQ(canSimWaitBus(kHangBoundMs), canOK);  // the library has told of it
  CanMsg out{};
  out.id = 100;
  out.dlc = 1;
  ch_->PushTx(out);
  canSimHang("canReadStatus", 0);
  ASSERT_TRUE(WaitUntil([] { return canSimWrittenCount() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return rec().m_nRxCount.load() == 2; }));

  const std::vector<std::string> journal = cantest::Journal(true);
  std::vector<std::string> after;
  for (std::size_t i = static_cast<std::size_t>(before); i < journal.size(); ++i) {
    if (journal[i].rfind("canRead(", 0) == 0 || journal[i].rfind("canWrite(", 0) == 0) after.push_back(journal[i]);
  }
  // The queue is read empty first (the worker may have hung on a time-out
  // before the first frame, then both frames are read here); the frame goes
  // out afterwards.
  std::size_t write = 0;
  while (write < after.size() && after[write].rfind("canWrite(", 0) != 0) ++write;
  ASSERT_GE(write, 2u);
  ASSERT_LT(write, after.size());
  EXPECT_EQ(after[0], "canRead(0)=0");
  EXPECT_EQ(after[write - 1], "canRead(0)=-2");
  EXPECT_EQ(after[write].rfind("canWrite(0,100,1,0)", 0), 0u) << after[write];

  // With all three raised, the stop wins and nothing more is read or sent.
  canSimHang("canReadStatus", 1);
  Inject(101, 2);
  ASSERT_TRUE(WaitUntil([] { return canSimHungCalls() == 1; }));
  const int readBefore = rec().m_nRxCount.load();
  const int pendingBefore = canSimPending(ch_->GetHandle());
  ASSERT_TRUE(SetEvent(rec().m_hStopEvent));
  Inject(102, 3);
  ASSERT_EQ(canSimWaitBus(kHangBoundMs), canOK);
  ch_->PushTx(out);
  canSimHang("canReadStatus", 0);
  ASSERT_TRUE(WaitUntil([&] { return WorkerEnded(); }));
  EXPECT_EQ(rec().m_nRxCount.load(), readBefore);
  EXPECT_EQ(canSimPending(ch_->GetHandle()), pendingBefore + 1);
  EXPECT_EQ(canSimWrittenCount(), 1);
  EXPECT_EQ(can_.StopThread(), 0);
}

TEST_F(CanWorkerTest, StatusAndWriteErrorsAreLoggedAndCounted) {
  Start();
  canSimFail("canReadStatus", canERR_PARAM, 0, 1);
  Inject(101, 1);
  ASSERT_TRUE(WaitUntil([&] { return rec().m_nErrCount.load() == 1; }));
  EXPECT_EQ(Lines(can_.GetErrorLog()).back(), "Error in Thread - canReadStatus - stat= -1 - canERR_PARAM - Error in parameter");

  canSimFail("canWrite", canERR_TXBUFOFL, 0, 1);
  CanMsg m{};
  m.id = 100;
  ch_->PushTx(m);
  m.id = 200;
  ch_->PushTx(m);
  ASSERT_TRUE(WaitUntil([] { return canSimWrittenCount() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return rec().m_nErrCount.load() == 2; }));
  EXPECT_TRUE(HasLine(can_.GetErrorLog(), "Error in Thread - canWrite - stat= -13 - canERR_TXBUFOFL - Transmit buffer overflow"));
  std::int32_t written = 0;
  ASSERT_EQ(canSimTakeWritten(&written, nullptr, nullptr, nullptr), canOK);
  EXPECT_EQ(written, 200);
  EXPECT_EQ(rec().m_bThreadRunning.load(), 1) << "write and status errors do not end the worker";
}

TEST_F(CanWorkerTest, HungReadIsReportedAndWaitedFor) {
  Start();
  canSimHang("canRead", 1);
  Inject(101, 1);
  ASSERT_TRUE(WaitUntil([] { return canSimHungCalls() == 1; }));

  int late = -1;
  std::thread stopper([&] { late = can_.StopThread(); });
  const std::string line = "Kvaser Treiber - StopThread - Kvaser_Virtual_1_1 - Fehler WaitForSingleObject 258";
  EXPECT_TRUE(WaitUntil([&] { return HasLine(can_.GetErrorLog(), line); }));
  // Still waiting: nothing the worker uses has gone.
  EXPECT_EQ(g_bCanRxLockInit.load(), 1);
  EXPECT_EQ(canSimOpenHandles(), 1);
  // Let go in any case: the stopper must end before the test does.
  canSimHang("canRead", 0);
  stopper.join();
  EXPECT_EQ(late, 1);
  EXPECT_EQ(rec().m_bThreadRunning.load(), 0);
  EXPECT_EQ(rec().m_pThread, nullptr);
  EXPECT_EQ(g_bCanRxLockInit.load(), 0);
  EXPECT_EQ(can_.CanClose(), 0);
  EXPECT_FALSE(HasLine(can_.GetErrorLog(), "Kvaser Treiber CanClose - Fehler StopThread Nr: 1"));
}

// A library that refuses to notify: the worker says so and reads on its
// time-out; frames still flow both ways.
TEST_F(CanWorkerTest, WithoutTheLibrarysNotificationFramesStillFlow) {
  canSimModuleSetPresent(0);
  ASSERT_EQ(can_.CanOpen(), 0);
  ASSERT_EQ(can_.StartChannel(nullptr, "", "500kBaud", 1), 0);
  canSimFail("canSetNotify", canERR_NOT_IMPLEMENTED, 0, 1);
  ASSERT_EQ(can_.StartThread(), 0);
  ch_ = rec().ptCanKvaserChannel;
  EXPECT_EQ(rec().m_hCanEvent, nullptr);
  EXPECT_EQ(Lines(can_.GetErrorLog()),
            std::vector<std::string>{"Kvaser Treiber - StartThread - Kvaser_Virtual_1_1 - Fehler canSetNotify: -32"});
  Inject(102, 7);
  ASSERT_TRUE(WaitUntil([&] { return ch_->RxNotEmpty() == 1; }));
  CanMsg m{};
  ASSERT_EQ(ch_->PopRx(&m), 1);
  EXPECT_EQ(m.id, 102);
  CanMsg out{};
  out.id = 100;
  ch_->PushTx(out);
  ASSERT_TRUE(WaitUntil([] { return canSimWrittenCount() == 1; }));
  EXPECT_EQ(can_.StopThread(), 0);
  EXPECT_EQ(rec().m_bThreadRunning.load(), 0);
}

TEST_F(CanWorkerTest, StopAndCloseReleaseEverything) {
  Start();
  const std::string path = g_szCanlibPath;
  EXPECT_EQ(can_.StopThread(), 0);
  EXPECT_EQ(rec().m_hStopEvent, nullptr);
  EXPECT_EQ(rec().m_hCanEvent, nullptr);
  EXPECT_EQ(rec().m_hTxEvent, nullptr);
  canSimClearJournal();
  EXPECT_EQ(can_.StopChannel(""), 0);
  EXPECT_EQ(can_.CanClose(), 0);
  EXPECT_EQ(canSimOpenHandles(), 0);
  const auto info = Lines(can_.GetInfoLog());
  ASSERT_GE(info.size(), 4u);
  EXPECT_EQ(info[info.size() - 3], "Kvaser Treiber CanClose - Stop Threads");
  EXPECT_EQ(info[info.size() - 2], "Kvaser Treiber CanClose - Exit Channels");
  EXPECT_EQ(info.back(), "Kvaser Treiber CanClose - Dll <" + path + "> entladen - OK");
}

TEST_F(CanWorkerTest, CloseWithRunningWorkerStopsItFirst) {
  Start();
  for (int i = 0; i < 20; ++i) Inject(101, i);
  EXPECT_EQ(can_.CanClose(), 0);
  EXPECT_EQ(rec().m_bThreadRunning.load(), 0);
  EXPECT_EQ(rec().ptCanKvaserChannel, nullptr);
  EXPECT_EQ(canSimOpenHandles(), 0);
  EXPECT_EQ(g_hCanlib, nullptr);
  EXPECT_EQ(g_bCanTxLockInit.load(), 0);
}

}  // namespace
