// The simulated measuring module, driven through the stand-in library's own
// entry points: requests written on a channel, answers read back from it. The
// codes are the program's (measure/modproto.h); the module keeps its own, so
// these tests hold the two readings of the protocol against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

#include "can/cankvaser.h"
#include "can_sim_util.h"
#include "measure/modproto.h"
#include "tools_source/crctools.h"
#include "tools_source/ptconvert.h"

namespace {

using cantest::WaitUntil;

struct Rx {
  long id = 0;
  std::uint8_t data[8] = {};
  std::uint32_t dlc = 0;

  std::vector<int> Bytes() const { return std::vector<int>(data, data + dlc); }
  int U16(int at) const { return data[at] | data[at + 1] << 8; }
  std::uint32_t U32(int at) const {
    return static_cast<std::uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16) |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
  }
};

double TempOf(int value, double r0) {
  const double ohm = value / 100.0;
  double t = -999.0;
  EXPECT_EQ(PtResistanceToTemp(&ohm, &r0, &t), 0) << "value " << value;
  return t;
}

class SimModuleTest : public cantest::SimTest {
 protected:
  void SetUp() override {
    cantest::SimTest::SetUp();
    canSimSetJournal(0);
    hnd_ = canOpenChannel(0, canOPEN_EXCLUSIVE);
    ASSERT_GE(hnd_, 0);
    ASSERT_EQ(canSetBusParams(hnd_, canBITRATE_125K, 0, 0, 0, 0, 0), canOK);
    ASSERT_EQ(canBusOn(hnd_), canOK);
    canSimModuleUseManualClock(1);
  }
  void TearDown() override {
    canClose(hnd_);
    cantest::SimTest::TearDown();
  }

  void Request(std::initializer_list<std::uint8_t> bytes) {
    std::vector<std::uint8_t> data(bytes);
    ASSERT_EQ(canWrite(hnd_, CANID_REQUEST, data.data(), static_cast<std::uint32_t>(data.size()), 0), canOK);
  }

  // Everything the channel has received, oldest first, once the bus has carried it.
  std::vector<Rx> Take() {
    EXPECT_EQ(canSimWaitBus(kHangBoundMs), canOK);
    std::vector<Rx> out;
    Rx f;
    unsigned int flags = 0;
    unsigned long time = 0;
    while (canRead(hnd_, &f.id, f.data, &f.dlc, &flags, &time) == canOK) {
      out.push_back(f);
      f = Rx{};
    }
    return out;
  }

  // The one answer to a request, checked to be the only frame.
  Rx Answer(std::initializer_list<std::uint8_t> bytes) {
    Request(bytes);
    const auto frames = Take();
    EXPECT_EQ(frames.size(), 1u);
    if (frames.empty()) return Rx{};
    EXPECT_EQ(frames[0].id, CANID_ANSWER);
    EXPECT_EQ(frames[0].data[0], *bytes.begin());
    return frames[0];
  }

  SimModuleState State() {
    SimModuleState s{};
    EXPECT_EQ(canSimModuleGetState(&s), 0);
    return s;
  }

  std::int32_t hnd_ = -1;
};

TEST_F(SimModuleTest, IdentificationCarriesSignatureAndNewDataFlag) {
  EXPECT_EQ(Answer({CMD_IDENT}).Bytes(), (std::vector<int>{1, MODULE_SIGNATURE_1, MODULE_SIGNATURE_2, 1, 4, 0, 0, 0}));

  Answer({CMD_CONTROL, CTRL_START});
  const Rx measuring = Answer({CMD_IDENT});
  EXPECT_EQ(measuring.data[3 + IDENT_NEWDATA_INDEX], 1) << "the start measures at once";
  EXPECT_EQ(measuring.data[6], 1);

  Request({CMD_FETCH, 3});
  Take();
  EXPECT_EQ(Answer({CMD_IDENT}).data[5], 0) << "fetched";

  canSimModuleSetWrongSignature(1);
  const Rx wrong = Answer({CMD_IDENT});
  EXPECT_EQ(wrong.dlc, 8u);
  EXPECT_FALSE(wrong.data[1] == MODULE_SIGNATURE_1 && wrong.data[2] == MODULE_SIGNATURE_2);
}

TEST_F(SimModuleTest, EveryRequestIsAnsweredWithItsBytesAndActedOn) {
  const std::initializer_list<std::uint8_t> requests[] = {
      {CMD_CONTROL, CTRL_STOP},        {CMD_CONTROL, CTRL_INTERVAL, 44}, {CMD_CONTROL, CTRL_AVERAGE, 7},
      {CMD_INPUTS, 1, 0, 1, 0},        {CMD_BLOCK, 1, 1, 2},             {9},
      {CMD_CONTROL, 99},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(static_cast<int>(*r.begin()));
    EXPECT_EQ(Answer(r).Bytes(), std::vector<int>(r.begin(), r.end()));
  }
  // Neither an empty request nor another identifier is a request.
  ASSERT_EQ(canWrite(hnd_, CANID_REQUEST, nullptr, 0, 0), canOK);
  std::uint8_t ident = CMD_IDENT;
  ASSERT_EQ(canWrite(hnd_, CANID_ANSWER, &ident, 1, 0), canOK);
  EXPECT_TRUE(Take().empty());

  const SimModuleState s = State();
  EXPECT_EQ(s.interval, 44u);
  EXPECT_EQ(s.averages, 7u);
  EXPECT_EQ(std::vector<int>(s.inputsOn, s.inputsOn + 4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(s.selectedBlock, 2);
  EXPECT_EQ(s.measuring, 0);
  EXPECT_EQ(s.requests, 7u);
  EXPECT_EQ(s.commands[CMD_CONTROL], 4u);
  EXPECT_EQ(s.commands[9], 1u);
  EXPECT_EQ(s.stops, 1u);

  // The configuration block shows what the module was given.
  std::uint8_t cfg[54];
  ASSERT_EQ(canSimModuleGetBlock(1, cfg, sizeof cfg), 54);
  EXPECT_EQ(cfg[4], 44);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cfg[28 + i], 7);
}

TEST_F(SimModuleTest, MeasuresAtItsIntervalOnItsOwnClock) {
  Answer({CMD_CONTROL, CTRL_INTERVAL, 10});
  Answer({CMD_CONTROL, CTRL_START});
  SimModuleState s = State();
  EXPECT_EQ(s.measuring, 1);
  EXPECT_EQ(s.counter, 0u);
  EXPECT_EQ(s.newData, 1);
  Request({CMD_FETCH, 3});
  Take();

  canSimModuleAdvanceMs(9999);
  EXPECT_EQ(State().newData, 0);
  canSimModuleAdvanceMs(1);
  s = State();
  EXPECT_EQ(s.newData, 1);
  EXPECT_EQ(s.counter, 1u);

  // Unfetched sets are replaced by the latest.
  canSimModuleAdvanceMs(35000);
  s = State();
  EXPECT_EQ(s.counter, 4u);
  EXPECT_EQ(s.measurements, 5u);

  // At 45 s, a new interval counts from the last measurement (at 40 s).
  Answer({CMD_CONTROL, CTRL_INTERVAL, 8});
  canSimModuleAdvanceMs(2999);
  EXPECT_EQ(State().counter, 4u);
  canSimModuleAdvanceMs(1);
  EXPECT_EQ(State().counter, 5u);

  Answer({CMD_CONTROL, CTRL_STOP});
  canSimModuleAdvanceMs(60000);
  s = State();
  EXPECT_EQ(s.measuring, 0);
  EXPECT_EQ(s.counter, 5u);
  EXPECT_EQ(s.stops, 1u);
  EXPECT_EQ(s.starts, 1u);

  // A restart counts from 0 again.
  Answer({CMD_CONTROL, CTRL_START});
  EXPECT_EQ(State().counter, 0u);
}

TEST_F(SimModuleTest, FetchSendsHeaderAndValuesBeforeTheAnswer) {
  canSimModuleSetDrift(0, 0);
  ASSERT_EQ(canSimModuleSetInput(1, 1, 100.0, 0.0), 0);
  ASSERT_EQ(canSimModuleSetInput(2, 1, 500.0, 50.0), 0);
  ASSERT_EQ(canSimModuleSetInput(3, 0, 100.0, 21.0), 0);  // no sensor
  ASSERT_EQ(canSimModuleSetInput(6, 1, 100.0, -20.0), 0);
  ASSERT_EQ(canSimModuleSetResistance(5, 123.45), 0);
  EXPECT_EQ(canSimModuleSetInput(7, 1, 100.0, 21.0), -1);
  EXPECT_EQ(canSimModuleSetInput(1, 1, 0.0, 21.0), -1);
  Answer({CMD_INPUTS, 1, 1, 1, 0});  // input 4 off; 5 and 6 are always measured
  Answer({CMD_CONTROL, CTRL_INTERVAL, 1});
  Answer({CMD_CONTROL, CTRL_START});
  canSimModuleAdvanceMs(261000);  // counter 261: sequence byte 5

  Request({CMD_FETCH, 3});
  const auto frames = Take();
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[0].id, CANID_VALUE_HEADER);
  EXPECT_EQ(frames[0].dlc, 8u);
  EXPECT_EQ(frames[0].U32(0), 261u);
  EXPECT_EQ(frames[0].data[4], 4) << "value count";
  const int inputs[] = {1, 2, 5, 6};
  for (int k = 0; k < 4; ++k) {
    const Rx& v = frames[1 + k];
    EXPECT_EQ(v.id, CANID_VALUE);
    EXPECT_EQ(v.dlc, 4u);
    EXPECT_EQ(v.data[0], inputs[k]);
    EXPECT_EQ(v.data[1], 5);
  }
  EXPECT_NEAR(TempOf(frames[1].U16(2), 100.0), 0.0, 0.03);
  EXPECT_NEAR(TempOf(frames[2].U16(2), 500.0), 50.0, 0.006);
  EXPECT_EQ(frames[3].U16(2), 12345);
  EXPECT_NEAR(TempOf(frames[4].U16(2), 100.0), -20.0, 0.03);
  EXPECT_EQ(frames[5].id, CANID_ANSWER);
  EXPECT_EQ(frames[5].Bytes(), (std::vector<int>{CMD_FETCH, 3}));

  const SimModuleState s = State();
  EXPECT_EQ(s.fetches, 1u);
  EXPECT_EQ(s.newData, 0);
  EXPECT_EQ(s.setValues[4], 12345);
  EXPECT_EQ(std::vector<int>(s.setFlags, s.setFlags + 6), (std::vector<int>{1, 1, 0, 0, 1, 1}));
}

TEST_F(SimModuleTest, DefaultInputsReadRoomTemperatureThatChangesSlowly) {
  Answer({CMD_CONTROL, CTRL_START});  // every 60 s
  std::vector<double> previous;
  double largestStep = 0, spread = 0;
  std::vector<double> first;
  for (int minute = 0; minute <= 30; ++minute) {
    Request({CMD_FETCH, 3});
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 8u);
    ASSERT_EQ(frames[0].U32(0), static_cast<std::uint32_t>(minute));
    std::vector<double> temps;
    for (int i = 0; i < 6; ++i) {
      const int value = frames[1 + i].U16(2);
      if (i == 0) {
        EXPECT_NEAR(value, 10820, 20) << "Pt100 near 21 degC";
      }
      temps.push_back(TempOf(value, 100.0));
      EXPECT_NEAR(temps[i], 21.0 + 0.5 * i, 0.25);
      if (!previous.empty()) largestStep = std::max(largestStep, std::fabs(temps[i] - previous[i]));
      if (!first.empty()) spread = std::max(spread, std::fabs(temps[i] - first[i]));
    }
    if (first.empty()) first = temps;
    previous = temps;
    canSimModuleAdvanceMs(60000);
  }
  EXPECT_LT(largestStep, 0.1);
  EXPECT_GT(spread, 0.05) << "the readings change";
}

TEST_F(SimModuleTest, BlocksCarryTheirBytesAndCheckValues) {
  std::uint8_t work[31];
  for (int k = 0; k < 31; ++k) work[k] = static_cast<std::uint8_t>(k);
  ASSERT_EQ(canSimModuleSetBlock(3, work, sizeof work), 31);
  canSimModuleSetBadCheck(1u << 1);    // block 2
  canSimModuleSetNoEndMarker(1u << 3); // block 4

  const struct {
    int block, size;
    bool checkOk, endMarker;
  } cases[] = {{1, 54, true, true}, {2, 68, false, true}, {4, 108, true, false}, {3, 31, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(Answer({CMD_BLOCK, 1, 1, static_cast<std::uint8_t>(c.block)}).dlc, 4u);
    Request({CMD_BLOCK, 3, 1});
    const auto frames = Take();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().Bytes(), (std::vector<int>{CMD_BLOCK, 3, 1})) << "the answer comes last";

    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    for (; i + 1 < frames.size() && frames[i].U16(0) != BLOCK_END_MARKER; ++i) {
      ASSERT_EQ(frames[i].id, CANID_BLOCK);
      ASSERT_EQ(frames[i].U16(0), static_cast<int>(bytes.size()));
      const int n = std::min(6, c.size - static_cast<int>(bytes.size()));
      ASSERT_EQ(frames[i].dlc, static_cast<std::uint32_t>(2 + n));
      bytes.insert(bytes.end(), frames[i].data + 2, frames[i].data + 2 + n);
    }
    ASSERT_EQ(static_cast<int>(bytes.size()), c.size);
    EXPECT_EQ(frames.size() - i, c.endMarker ? 2u : 1u);

    std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.size));
    ASSERT_EQ(canSimModuleGetBlock(c.block, expected.data(), c.size), c.size);
    EXPECT_EQ(bytes, expected);
    WORD crc = 0;
    Crc16(bytes.data(), static_cast<WORD>(c.size - 2), &crc, 1);
    EXPECT_EQ(crc == (bytes[c.size - 2] | bytes[c.size - 1] << 8), c.checkOk);
  }
  // The block planted above, with the module's own check value.
  std::uint8_t got[31];
  ASSERT_EQ(canSimModuleGetBlock(3, got, sizeof got), 31);
  EXPECT_EQ(std::memcmp(got, work, 29), 0);
  EXPECT_EQ(State().blocksSent, 4u);
  EXPECT_EQ(canSimModuleGetBlock(5, got, sizeof got), -1);
  EXPECT_EQ(canSimModuleGetBlock(1, got, sizeof got), -1) << "buffer too small";
}

TEST_F(SimModuleTest, FaultsShowInTheValueSets) {
  canSimModuleSetWrongSequence(1);
  canSimModuleSetExtraInput(7);
  Answer({CMD_INPUTS, 1, 0, 0, 0});
  Answer({CMD_CONTROL, CTRL_START});
  canSimModuleAdvanceMs(60000);
  Request({CMD_FETCH, 3});
  const auto frames = Take();
  // Header, inputs 1, 5, 6, the extra frame, the answer.
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[0].data[0], 1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(frames[i].data[1], 2) << "sequence + 1";
  EXPECT_EQ(frames[4].data[0], 7);
  EXPECT_EQ(frames[4].U16(2), 10000);
}

TEST_F(SimModuleTest, SilentOrAbsentModuleNeitherActsNorAnswers) {
  canSimModuleSetSilent(1);
  Request({CMD_CONTROL, CTRL_START});
  Request({CMD_IDENT});
  EXPECT_TRUE(Take().empty());
  SimModuleState s = State();
  EXPECT_EQ(s.measuring, 0);
  EXPECT_EQ(s.requests, 0u);
  EXPECT_EQ(s.ignored, 2u);
  canSimModuleSetSilent(0);
  EXPECT_EQ(Answer({CMD_IDENT}).data[1], MODULE_SIGNATURE_1);

  canSimModuleSetPresent(0);
  Request({CMD_IDENT});
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(State().requests, 1u);
  canSimModuleSetPresent(1);
  Answer({CMD_IDENT});

  // A reset brings a module with the power-on state.
  canSimModuleSetSilent(1);
  canSimReset();
  s = State();
  EXPECT_EQ(s.silent, 0);
  EXPECT_EQ(s.requests, 0u);
  EXPECT_EQ(s.interval, 60u);
  EXPECT_EQ(s.manualClock, 0);
}

TEST_F(SimModuleTest, LateAnswersGoOutWhenTheModuleClockReachesThem) {
  canSimModuleSetAnswerDelay(5000);
  Request({CMD_IDENT});
  canSimModuleAdvanceMs(4999);
  EXPECT_TRUE(Take().empty());
  Request({CMD_FETCH, 3});  // due at 9999
  EXPECT_EQ(State().framesWaiting, 3u);
  canSimModuleAdvanceMs(1);
  auto frames = Take();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].data[0], CMD_IDENT);
  canSimModuleAdvanceMs(4999);
  frames = Take();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].id, CANID_VALUE_HEADER);
  EXPECT_EQ(frames[1].data[0], CMD_FETCH);
  EXPECT_EQ(State().framesWaiting, 0u);
}

// Requests through the CAN worker thread while another thread works the
// module's controls: every request is answered, in order.
TEST_F(SimModuleTest, WorkerAndControlsAtTheSameTime) {
  CCanKvaser can;
  ASSERT_EQ(can.CanOpen(), 0);
  // The fixture holds the first channel, for itself alone.
  ASSERT_EQ(can.StartChannel(nullptr, "Kvaser_Virtual_1_2", "125kBaud", 1), 1);
  ASSERT_EQ(can.StartThread(), 0);
  CCanKvaserChannel* ch = can.m_ChanInfo[1].ptCanKvaserChannel;
  ASSERT_NE(ch, nullptr);

  std::atomic<bool> stop{false};
  std::thread controls([&] {
    int n = 0;
    while (!stop.load()) {
      canSimModuleAdvanceMs(1000);
      canSimModuleSetInput(1 + n % 6, 1, 100.0, 20.0 + n % 7);
      SimModuleState s{};
      canSimModuleGetState(&s);
      ++n;
    }
  });

  constexpr int kRequests = 300;
  const std::uint8_t codes[] = {CMD_IDENT, CMD_FETCH, CMD_CONTROL};
  std::vector<int> sent, answered;
  CanMsg m{};
  m.id = CANID_REQUEST;
  m.dlc = 2;
  m.data[1] = CTRL_START;
  for (int i = 0; i < kRequests; ++i) {
    m.data[0] = codes[i % 3];
    sent.push_back(m.data[0]);
    ASSERT_EQ(ch->PushTx(m), 1);
    // Keep the receive FIFO from overflowing.
    while (ch->RxNotEmpty() == 1) {
      CanMsg in{};
      ch->PopRx(&in);
      if (in.id == CANID_ANSWER) answered.push_back(in.data[0]);
    }
  }
  ASSERT_TRUE(WaitUntil([&] {
    CanMsg in{};
    while (ch->PopRx(&in) == 1) {
      if (in.id == CANID_ANSWER) answered.push_back(in.data[0]);
    }
    return answered.size() >= sent.size();
  }));
  stop = true;
  controls.join();
  EXPECT_EQ(answered, sent);
  EXPECT_EQ(can.m_ChanInfo[1].m_nRxDropCount.load(), 0);
  can.CanClose();
}

}  // namespace
