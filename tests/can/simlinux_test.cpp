// The stand-in library's vendor-Linux build behaves as the vendor's Linux
// library does where the program meets it: the exclusive open, the serial
// number item, canIoCtl, and the receive notification, which comes from a
// thread of the library's own, once per frame, after the bus has carried it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "can_sim_util.h"
#include "measure/modproto.h"

namespace {

using cantest::WaitUntil;
using Clock = std::chrono::steady_clock;

class SimLinuxTest : public cantest::SimTest {
 protected:
  void TearDown() override {
    for (int h : open_) canClose(h);
    cantest::SimTest::TearDown();
  }

  int OpenOnBus(int channel, int flags) {
    const int h = canOpenChannel(channel, flags);
    if (h >= 0) {
      open_.push_back(h);
      EXPECT_EQ(canBusOn(h), canOK);
    }
    return h;
  }

  std::vector<int> open_;
};

// What the notification saw; filled on the library's thread.
struct Calls {
  std::mutex mu;
  std::vector<std::thread::id> threads;
  std::vector<Clock::time_point> times;
  void Add() {
    std::lock_guard<std::mutex> lock(mu);
    threads.push_back(std::this_thread::get_id());
    times.push_back(Clock::now());
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mu);
    return threads.size();
  }
};
Calls* g_calls = nullptr;
void Record(canNotifyData*) { g_calls->Add(); }

TEST_F(SimLinuxTest, ExclusiveOpenIsRefusedWhileTheChannelIsHeld) {
  static_assert(canOPEN_EXCLUSIVE == 0x08 && canOPEN_ACCEPT_VIRTUAL == 0x20, "the vendor's meanings");
  const int first = canOpenChannel(0, canOPEN_EXCLUSIVE);
  ASSERT_GE(first, 0);
  open_.push_back(first);
  EXPECT_EQ(canOpenChannel(0, canOPEN_EXCLUSIVE), canERR_NOCHANNELS);
  EXPECT_EQ(canOpenChannel(0, 0), canERR_NOCHANNELS) << "nor shared while held exclusively";
  const int other = canOpenChannel(1, canOPEN_EXCLUSIVE);
  EXPECT_GE(other, 0) << "the other channel is free";
  open_.push_back(other);

  // Shared handles do not keep each other out, but keep an exclusive one out.
  const int shared = canOpenChannel(0, 0);
  EXPECT_EQ(shared, canERR_NOCHANNELS);
  ASSERT_EQ(canClose(first), canOK);
  open_.erase(open_.begin());
  const int a = canOpenChannel(0, 0);
  const int b = canOpenChannel(0, canOPEN_ACCEPT_VIRTUAL);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  open_.insert(open_.end(), {a, b});
  EXPECT_EQ(canOpenChannel(0, canOPEN_EXCLUSIVE), canERR_NOCHANNELS);
}

TEST_F(SimLinuxTest, ItemsAndControlsAsOnLinux) {
  std::uint32_t narrow = 0;
  EXPECT_EQ(canGetChannelData(0, canCHANNELDATA_CARD_SERIAL_NO, &narrow, sizeof narrow), canERR_PARAM);
  std::uint64_t serial = 0;
  EXPECT_EQ(canGetChannelData(0, canCHANNELDATA_CARD_SERIAL_NO, &serial, sizeof serial), canOK);
  EXPECT_EQ(serial, 10001u);

  const int h = OpenOnBus(0, canOPEN_EXCLUSIVE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(canIoCtl(h, canIOCTL_FLUSH_RX_BUFFER, nullptr, 0), canOK);
  EXPECT_EQ(canIoCtl(h, canIOCTL_FLUSH_TX_BUFFER, nullptr, 0), canOK);
  EXPECT_EQ(canIoCtl(h, canIOCTL_CLEAR_ERROR_COUNTERS, nullptr, 0), canERR_PARAM);
}

TEST_F(SimLinuxTest, SwitchingNotificationOnEmptiesTheQueue) {
  canSimModuleSetPresent(0);
  const int h = OpenOnBus(0, canOPEN_EXCLUSIVE);
  ASSERT_GE(h, 0);
  const std::uint8_t data[1] = {7};
  ASSERT_EQ(canSimInject(101, data, 1, 0), 1);
  ASSERT_EQ(canSimPending(h), 1);
  Calls calls;
  g_calls = &calls;
  ASSERT_EQ(canSetNotify(h, Record, canNOTIFY_RX, nullptr), canOK);
  EXPECT_EQ(canSimPending(h), 0);
  ASSERT_EQ(canSetNotify(h, Record, 0, nullptr), canOK);
  EXPECT_EQ(canSimWaitBus(kHangBoundMs), canOK);
  EXPECT_EQ(calls.Count(), 0u);
}

// Every frame a handle receives, from another handle, from outside or as the
// module's answer, is told on the library's thread; the answer not before the
// bus has carried it.
TEST_F(SimLinuxTest, EveryFrameIsNotifiedFromTheLibrarysThread) {
  const int rx = OpenOnBus(0, canOPEN_EXCLUSIVE);
  const int peer = OpenOnBus(1, canOPEN_EXCLUSIVE);
  ASSERT_GE(rx, 0);
  ASSERT_GE(peer, 0);
  Calls calls;
  g_calls = &calls;
  ASSERT_EQ(canSetNotify(rx, Record, canNOTIFY_RX, nullptr), canOK);

  std::uint8_t data[8] = {};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(canWrite(peer, 101, data, 8, 0), canOK);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(canSimInject(102, data, 8, 0), 2);
  ASSERT_EQ(canSimWaitBus(kHangBoundMs), canOK);
  EXPECT_EQ(calls.Count(), 8u) << "one call per frame, not per empty queue";
  EXPECT_EQ(canSimPending(rx), 8);

  ASSERT_EQ(canIoCtl(rx, canIOCTL_FLUSH_RX_BUFFER, nullptr, 0), canOK);
  const std::size_t before = calls.Count();
  std::uint8_t ident = CMD_IDENT;
  const Clock::time_point sent = Clock::now();
  ASSERT_EQ(canWrite(peer, CANID_REQUEST, &ident, 1, 0), canOK);
  ASSERT_TRUE(WaitUntil([&] { return calls.Count() == before + 2; })) << "the request and the module's answer";
  ASSERT_EQ(canSimWaitBus(kHangBoundMs), canOK);
  EXPECT_EQ(calls.Count(), before + 2);
  EXPECT_EQ(canSimPending(rx), 2);

  std::lock_guard<std::mutex> lock(calls.mu);
  for (const std::thread::id& t : calls.threads) EXPECT_NE(t, std::this_thread::get_id());
  // The module answered on this thread inside canWrite; its answer arrived later.
  EXPECT_GE(calls.times.back() - sent, std::chrono::microseconds(kCanSimCarryDelayUs));
}

// No call once notification is off or the handle is closed, also for frames
// that were on their way.
TEST_F(SimLinuxTest, NoNotificationAfterItIsSwitchedOff) {
  const int rx = OpenOnBus(0, canOPEN_EXCLUSIVE);
  const int peer = OpenOnBus(1, canOPEN_EXCLUSIVE);
  Calls calls;
  g_calls = &calls;
  ASSERT_EQ(canSetNotify(rx, Record, canNOTIFY_RX, nullptr), canOK);
  std::uint8_t ident = CMD_IDENT;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(canWrite(peer, CANID_REQUEST, &ident, 1, 0), canOK);
  ASSERT_EQ(canSetNotify(rx, Record, 0, nullptr), canOK);
  const std::size_t atOff = calls.Count();
  ASSERT_EQ(canSimWaitBus(kHangBoundMs), canOK);
  EXPECT_EQ(calls.Count(), atOff);
  EXPECT_EQ(canSimPending(rx), 100) << "the frames themselves still arrive";
}

}  // namespace
