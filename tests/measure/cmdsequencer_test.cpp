#include "measure/cmdsequencer.h"

#include <gtest/gtest.h>

#include <vector>

#include "frames.h"
#include "support/manual_clock.h"

namespace {

class SequencerTest : public ::testing::Test {
 protected:
  SequencerTest() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41)) {}

  // One cycle's send step; the frame handed out, if any.
  bool Step(CanMsg* out = nullptr) {
    BYTE send = 7;
    CanMsg m = Frame(999, {0xEE});
    seq_.Step(&send, &m);
    EXPECT_TRUE(send == 0 || send == 1);
    if (!send) {
      EXPECT_EQ(m.id, 999) << "frame touched without a send";
    }
    if (send && out) *out = m;
    return send == 1;
  }
  void Tick() { platform::AdvanceClockMs(100); }
  void AnswerCode(int cmd) { seq_.Answer(Frame(CANID_ANSWER, {cmd})); }

  ManualClockScope clock_;
  CCmdSequencer seq_;
};

struct RequestCase {
  const char* what;
  BYTE cmd;
  std::vector<int> params;  // length-prefixed block; empty: no block
  std::vector<int> frame;
};

const RequestCase kRequests[] = {
    {"ident", CMD_IDENT, {}, {1}},
    {"ident, empty block", CMD_IDENT, {0}, {1}},
    {"stop", CMD_CONTROL, {1, CTRL_STOP}, {4, 3}},
    {"start", CMD_CONTROL, {1, CTRL_START}, {4, 1}},
    {"interval 300", CMD_CONTROL, {2, CTRL_INTERVAL, 300 & 0xFF}, {4, 5, 44}},
    {"average", CMD_CONTROL, {2, CTRL_AVERAGE, 3}, {4, 7, 3}},
    {"fetch", CMD_FETCH, {1, 3}, {7, 3}},
    {"inputs 1 and 3", CMD_INPUTS, {4, 1, 0, 1, 0}, {12, 1, 0, 1, 0}},
    {"block select", CMD_BLOCK, {3, 1, 1, 2}, {13, 1, 1, 2}},
    {"block send", CMD_BLOCK, {2, 3, 1}, {13, 3, 1}},
    {"seven parameters", 14, {7, 1, 2, 3, 4, 5, 6, 7}, {14, 1, 2, 3, 4, 5, 6, 7}},
    {"code 0", 0, {}, {0}},
};

TEST_F(SequencerTest, RequestFramesAndOrder) {
  for (const RequestCase& c : kRequests) {
    std::vector<BYTE> block(c.params.begin(), c.params.end());
    EXPECT_EQ(seq_.Request(c.cmd, block.empty() ? nullptr : block.data()), 1) << c.what;
    EXPECT_EQ(seq_.GetSlotStatus(c.cmd), CMD_PENDING) << c.what;
  }
  // Queued now, sent from the next step on, one per step, each after the previous one's answer.
  for (const RequestCase& c : kRequests) {
    CanMsg m{};
    ASSERT_TRUE(Step(&m)) << c.what;
    EXPECT_EQ(m.id, CANID_REQUEST) << c.what;
    EXPECT_EQ(Bytes(m), c.frame) << c.what;
    EXPECT_EQ(m.time, 3u) << c.what;
    EXPECT_EQ(seq_.GetCurrentCmd(), c.cmd);
    EXPECT_FALSE(Step()) << "a second request while " << c.what << " is outstanding";
    AnswerCode(c.cmd);
  }
  EXPECT_FALSE(Step());
  EXPECT_FALSE(seq_.IsBusy());
  EXPECT_EQ(seq_.GetSlotStatus(CMD_CONTROL), CMD_ANSWERED);
}

TEST_F(SequencerTest, RefusesBadCodesAndTooManyParametersWithoutTouchingSlots) {
  seq_.Request(CMD_FETCH, nullptr);
  ASSERT_TRUE(Step());
  AnswerCode(CMD_FETCH);
  ASSERT_EQ(seq_.GetSlotStatus(CMD_FETCH), CMD_ANSWERED);

  const BYTE eight[] = {8, 1, 2, 3, 4, 5, 6, 7, 8};
  DWORD ticket = 123;
  EXPECT_EQ(seq_.Request(CMD_FETCH, eight, &ticket), -1);
  EXPECT_EQ(ticket, 0u);
  EXPECT_EQ(seq_.Request(15, nullptr), -1);
  EXPECT_EQ(seq_.Request(255, nullptr), -1);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_FETCH), CMD_ANSWERED);
  EXPECT_EQ(seq_.GetSlotStatus(15), CMD_TIMEOUT);
  EXPECT_EQ(seq_.GetQueuedCount(), 0);
  EXPECT_FALSE(Step());

  // An answer with a code beyond the slots changes nothing.
  seq_.Answer(Frame(CANID_ANSWER, {15}));
  EXPECT_EQ(seq_.GetSlotStatus(15), CMD_TIMEOUT);
}

// Given up at the first step at which the monotonic seconds have passed the
// send second by more than 3: still busy 3 s after sending, gone at 4 s.
TEST_F(SequencerTest, TimeOutThreeToFourSecondsAfterSending) {
  for (int fraction : {0, 1, 500, 900, 999}) {
    SCOPED_TRACE(fraction);
    AlignMonotonicTo(fraction);
    DWORD first = 0, second = 0;
    ASSERT_EQ(seq_.Request(CMD_IDENT, nullptr, &first), 1);
    ASSERT_EQ(seq_.Request(CMD_FETCH, nullptr, &second), 1);
    ASSERT_TRUE(Step());
    const std::int64_t sent = platform::MonotonicMs();
    const std::int64_t sendSecond = sent / 1000;

    platform::AdvanceClockMs(3000);
    EXPECT_FALSE(Step());
    EXPECT_TRUE(seq_.IsBusy());
    EXPECT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_PENDING);

    // Tick on until it is given up; the next request goes out in that same step.
    CanMsg m{};
    while (!Step(&m)) {
      ASSERT_LT(platform::MonotonicMs() - sent, 4000);
      Tick();
    }
    const std::int64_t now = platform::MonotonicMs();
    EXPECT_EQ(now / 1000, sendSecond + 4);
    EXPECT_GT(now - sent, 3000);
    EXPECT_LE(now - sent, 4000);
    EXPECT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_TIMEOUT);
    EXPECT_EQ(seq_.GetRequestStatus(first), CMD_TIMEOUT);
    EXPECT_EQ(Bytes(m), std::vector<int>{CMD_FETCH});
    EXPECT_EQ(seq_.GetRequestStatus(second), CMD_PENDING);

    // Not sent again; the fetch is answered and nothing follows.
    AnswerCode(CMD_FETCH);
    EXPECT_FALSE(Step());
    EXPECT_EQ(seq_.GetRequestStatus(second), CMD_ANSWERED);
    EXPECT_FALSE(seq_.IsBusy());
  }
}

TEST_F(SequencerTest, CalendarClockJumpsNeitherExpireNorHang) {
  ASSERT_EQ(seq_.Request(CMD_IDENT), 1);
  ASSERT_TRUE(Step());
  platform::SetManualUtc(MakeUtc100ns(2030, 1, 1));  // years ahead
  Tick();
  EXPECT_FALSE(Step());
  EXPECT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_PENDING);
  platform::SetManualUtc(MakeUtc100ns(2001, 1, 1));  // back again
  platform::AdvanceClockMs(4000);
  EXPECT_FALSE(Step());
  EXPECT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_TIMEOUT);
}

// Two waiters on command 4: the parameter download's interval is outstanding
// while the start command is queued behind it.
TEST_F(SequencerTest, AnswerSettlesOnlyItsOwnRequest) {
  const BYTE interval[] = {2, CTRL_INTERVAL, 60};
  const BYTE start[] = {1, CTRL_START};
  DWORD tInterval = 0, tStart = 0;
  ASSERT_EQ(seq_.Request(CMD_CONTROL, interval, &tInterval), 1);
  ASSERT_TRUE(Step());
  ASSERT_EQ(seq_.Request(CMD_CONTROL, start, &tStart), 1);
  EXPECT_NE(tInterval, tStart);

  AnswerCode(CMD_CONTROL);
  EXPECT_EQ(seq_.GetRequestStatus(tInterval), CMD_ANSWERED);
  EXPECT_EQ(seq_.GetRequestStatus(tStart), CMD_PENDING);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_CONTROL), CMD_PENDING) << "the start was not even sent";
  AnswerCode(CMD_CONTROL);  // a repeated answer settles nothing more
  EXPECT_EQ(seq_.GetRequestStatus(tStart), CMD_PENDING);

  CanMsg m{};
  ASSERT_TRUE(Step(&m));
  EXPECT_EQ(Bytes(m), (std::vector<int>{CMD_CONTROL, CTRL_START}));
  EXPECT_EQ(seq_.GetSlotStatus(CMD_CONTROL), CMD_PENDING);

  // Unanswered, the start times out by itself; the interval stays answered.
  platform::AdvanceClockMs(4000);
  EXPECT_FALSE(Step());
  EXPECT_EQ(seq_.GetRequestStatus(tStart), CMD_TIMEOUT);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_CONTROL), CMD_TIMEOUT);
  EXPECT_EQ(seq_.GetRequestStatus(tInterval), CMD_ANSWERED);
}

TEST_F(SequencerTest, AnswersWithoutTheirOutstandingRequestAreIgnored) {
  // Nothing outstanding.
  AnswerCode(CMD_CONTROL);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_CONTROL), CMD_PENDING);

  // Another code outstanding.
  DWORD t = 0;
  seq_.Request(CMD_IDENT, nullptr, &t);
  ASSERT_TRUE(Step());
  AnswerCode(CMD_FETCH);
  EXPECT_EQ(seq_.GetRequestStatus(t), CMD_PENDING);

  // Late answer after the time-out.
  platform::AdvanceClockMs(4000);
  EXPECT_FALSE(Step());
  ASSERT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_TIMEOUT);
  AnswerCode(CMD_IDENT);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_TIMEOUT);
  EXPECT_EQ(seq_.GetRequestStatus(t), CMD_TIMEOUT);
}

TEST_F(SequencerTest, FullQueueEndsAsTimedOut) {
  const BYTE stop[] = {1, CTRL_STOP};
  DWORD tFirst = 0;
  ASSERT_EQ(seq_.Request(CMD_CONTROL, stop, &tFirst), 1);
  ASSERT_TRUE(Step());  // outstanding, not in the queue
  for (int i = 0; i < 99; ++i) ASSERT_EQ(seq_.Request(CMD_FETCH), 1) << i;
  EXPECT_EQ(seq_.GetQueuedCount(), 99);

  DWORD tLost = 77;
  EXPECT_EQ(seq_.Request(CMD_CONTROL, stop, &tLost), -1);
  EXPECT_EQ(tLost, 0u);
  EXPECT_EQ(seq_.GetRequestStatus(tLost), CMD_TIMEOUT);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_CONTROL), CMD_TIMEOUT);
  // The outstanding stop's answer is its own, not the lost one's.
  AnswerCode(CMD_CONTROL);
  EXPECT_EQ(seq_.GetRequestStatus(tFirst), CMD_ANSWERED);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_CONTROL), CMD_TIMEOUT);

  CanMsg ready = Frame(CANID_REQUEST, {CMD_FETCH});
  EXPECT_EQ(seq_.RequestMsg(ready), -1);
  ASSERT_TRUE(Step());
  EXPECT_EQ(seq_.RequestMsg(ready), 1);
}

TEST_F(SequencerTest, IdentificationAnswer) {
  struct Case {
    const char* what;
    CanMsg answer;
    bool taken;
  };
  const Case cases[] = {
      {"valid", Frame(CANID_ANSWER, {1, MODULE_SIGNATURE_1, MODULE_SIGNATURE_2, 10, 11, 12, 13, 14}), true},
      {"seven bytes", Frame(CANID_ANSWER, {1, MODULE_SIGNATURE_1, MODULE_SIGNATURE_2, 20, 21, 22, 23}), false},
      {"first signature byte", Frame(CANID_ANSWER, {1, 0, MODULE_SIGNATURE_2, 20, 21, 22, 23, 24}), false},
      {"second signature byte", Frame(CANID_ANSWER, {1, MODULE_SIGNATURE_1, 0, 20, 21, 22, 23, 24}), false},
      {"length beyond 8", Frame(CANID_ANSWER, {1, MODULE_SIGNATURE_1, MODULE_SIGNATURE_2, 20, 21, 22, 23, 24}, 9),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seq_.SetNewDataFlag(0);
    const std::vector<int> before(seq_.GetIdent(), seq_.GetIdent() + IDENT_BYTES);
    ASSERT_EQ(seq_.Request(CMD_IDENT), 1);
    ASSERT_TRUE(Step());
    seq_.Answer(c.answer);
    EXPECT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_ANSWERED);
    const std::vector<int> after(seq_.GetIdent(), seq_.GetIdent() + IDENT_BYTES);
    if (c.taken) {
      EXPECT_EQ(after, std::vector<int>(&c.answer.data[3], &c.answer.data[8]));
      EXPECT_EQ(seq_.GetNewDataFlag(), 12);
    } else {
      EXPECT_EQ(after, before);
      EXPECT_EQ(seq_.GetNewDataFlag(), 0) << "the poll step's cleared flag stays";
    }
    EXPECT_FALSE(Step());
  }
}

TEST_F(SequencerTest, ReadyMadeFramesAndReset) {
  // Without a time-out a frame is outstanding for one step only.
  CanMsg noTimeout = Frame(CANID_REQUEST, {CMD_FETCH, 9});
  noTimeout.time = 0;
  ASSERT_EQ(seq_.RequestMsg(noTimeout), 1);
  ASSERT_EQ(seq_.Request(CMD_IDENT), 1);
  CanMsg m{};
  ASSERT_TRUE(Step(&m));
  EXPECT_EQ(Bytes(m), (std::vector<int>{CMD_FETCH, 9}));
  EXPECT_EQ(seq_.GetSlotStatus(CMD_FETCH), CMD_PENDING) << "no slot follows a ready-made frame";
  ASSERT_TRUE(Step(&m));
  EXPECT_EQ(Bytes(m), std::vector<int>{CMD_IDENT});

  // Reset drops the outstanding and the queued requests; none waits for ever.
  DWORD queued = 0;
  seq_.Request(CMD_FETCH, nullptr, &queued);
  seq_.Reset();
  EXPECT_FALSE(seq_.IsBusy());
  EXPECT_EQ(seq_.GetQueuedCount(), 0);
  EXPECT_EQ(seq_.GetSlotStatus(CMD_IDENT), CMD_TIMEOUT);
  EXPECT_EQ(seq_.GetRequestStatus(queued), CMD_TIMEOUT);
  EXPECT_FALSE(Step());
  ASSERT_EQ(seq_.Request(CMD_IDENT), 1);
  EXPECT_TRUE(Step());
}

}  // namespace
