#include "measure/qorn_meas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

// A controller whose sent frames are captured, with the report file in a
// temporary folder.
class ProtocolTest : public ::testing::Test {
 protected:
  ProtocolTest() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41)), log_(dir_.file("KELVIX.LOG")) {
    g_LogFile.SetFileName(log_.c_str());
    meas_.SetSendSink([this](const CanMsg& m) { sent_.push_back(m); });
  }
  ~ProtocolTest() override { g_LogFile.SetFileName(""); }

  // Sends what the sequencer hands out and answers it, until nothing is left.
  void AnswerAll() {
    for (int guard = 0; guard < 10 && meas_.SendStep(); ++guard) {
      meas_.OnCanMsg(Frame(CANID_ANSWER, {sent_.back().data[0]}));
    }
  }

  // The block's frames as the module sends them: 6 bytes a frame, then the end marker.
  void FeedBlock(const std::vector<BYTE>& block) {
    for (size_t ofs = 0; ofs < block.size(); ofs += 6) {
      CanMsg m = Frame(CANID_BLOCK, {static_cast<int>(ofs & 0xFF), static_cast<int>(ofs >> 8)});
      size_t n = 0;
      for (; n < 6 && ofs + n < block.size(); ++n) m.data[2 + n] = block[ofs + n];
      m.dlc = static_cast<DWORD>(2 + n);
      meas_.OnCanMsg(m);
    }
    meas_.OnCanMsg(Frame(CANID_BLOCK, {0xFF, 0xFF, 0x12, 0x34}));
  }

  static std::vector<BYTE> BlockWithCrc(int size, int seed, bool good) {
    std::vector<BYTE> b(static_cast<size_t>(size));
    for (int i = 0; i < size - 2; ++i) b[static_cast<size_t>(i)] = static_cast<BYTE>(seed + 7 * i);
    WORD crc = 0;
    Crc16(b.data(), static_cast<WORD>(size - 2), &crc, 1);
    if (!good) crc ^= 0x0100;
    b[static_cast<size_t>(size - 2)] = static_cast<BYTE>(crc & 0xFF);
    b[static_cast<size_t>(size - 1)] = static_cast<BYTE>(crc >> 8);
    return b;
  }

  std::string Log() const { return ReadFileBytes(log_); }

  TempDir dir_;
  ManualClockScope clock_;
  std::string log_;
  CMeasure meas_;
  std::vector<CanMsg> sent_;
};

TEST_F(ProtocolTest, DefaultsAndDispatchOfOtherFrames) {
  EXPECT_EQ(meas_.GetCounter(), 0u);
  EXPECT_FALSE(meas_.IsBlockRunning());
  EXPECT_FALSE(meas_.IsBlockDone());
  ASSERT_NE(meas_.m_pEeprom, nullptr);
  EXPECT_EQ(meas_.m_pEeprom->GetU16(EEP_HW_SERIAL), 0);

  // Length 0 and foreign identifiers, the request identifier included, are ignored.
  meas_.OnCanMsg(Frame(CANID_VALUE_HEADER, {5, 1, 0, 0}, 0));
  meas_.OnCanMsg(Frame(CANID_REQUEST, {5, 1, 0, 0}));
  meas_.OnCanMsg(Frame(105, {5, 1, 0, 0}));
  EXPECT_EQ(meas_.GetCounter(), 0u);

  // Without a sink a request is dropped and times out like an unanswered one.
  CMeasure bare;
  bare.m_CmdSeq.Request(CMD_IDENT);
  EXPECT_EQ(bare.SendStep(), 1);
  platform::AdvanceClockMs(4000);
  EXPECT_EQ(bare.SendStep(), 0);
  EXPECT_EQ(bare.m_CmdSeq.GetSlotStatus(CMD_IDENT), CMD_TIMEOUT);
}

TEST_F(ProtocolTest, ValueFrames) {
  struct Step {
    CanMsg frame;
    DWORD counter;           // expected afterwards
    std::vector<int> flags;  // inputs 1..6
    std::vector<int> values;
  };
  const std::vector<int> none(6, 0);
  const Step steps[] = {
      // Header 261 (sequence 5), input 2 = 100.00 ohm.
      {Frame(CANID_VALUE_HEADER, {5, 1, 0, 0, 9, 9, 9, 9}), 261, none, none},
      {Frame(CANID_VALUE, {2, 5, 16, 39}), 261, {0, 1, 0, 0, 0, 0}, {0, 10000, 0, 0, 0, 0}},
      // Wrong sequence, inputs 0 and 7, short frames: ignored.
      {Frame(CANID_VALUE, {3, 6, 1, 1}), 261, {0, 1, 0, 0, 0, 0}, {0, 10000, 0, 0, 0, 0}},
      {Frame(CANID_VALUE, {0, 5, 1, 1}), 261, {0, 1, 0, 0, 0, 0}, {0, 10000, 0, 0, 0, 0}},
      {Frame(CANID_VALUE, {7, 5, 1, 1}), 261, {0, 1, 0, 0, 0, 0}, {0, 10000, 0, 0, 0, 0}},
      {Frame(CANID_VALUE, {4, 5, 1}), 261, {0, 1, 0, 0, 0, 0}, {0, 10000, 0, 0, 0, 0}},
      {Frame(CANID_VALUE_HEADER, {6, 0, 0}), 261, {0, 1, 0, 0, 0, 0}, {0, 10000, 0, 0, 0, 0}},
      // Input 6, the highest value, and an overwrite of input 2.
      {Frame(CANID_VALUE, {6, 5, 0xFF, 0xFF}), 261, {0, 1, 0, 0, 0, 1}, {0, 10000, 0, 0, 0, 65535}},
      {Frame(CANID_VALUE, {2, 5, 1, 0, 7, 7, 7, 7}), 261, {0, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 65535}},
      // A new header clears the set; the old sequence no longer fits.
      {Frame(CANID_VALUE_HEADER, {0x78, 0x56, 0x34, 0x12}), 0x12345678u, none, none},
      {Frame(CANID_VALUE, {1, 5, 1, 0}), 0x12345678u, none, none},
      {Frame(CANID_VALUE, {1, 0x78, 0x10, 0x27}), 0x12345678u, {1, 0, 0, 0, 0, 0}, {10000, 0, 0, 0, 0, 0}},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    meas_.OnCanMsg(s.frame);
    EXPECT_EQ(meas_.GetCounter(), s.counter);
    EXPECT_EQ(meas_.GetSequence(), static_cast<BYTE>(s.counter & 0xFF));
    for (int in = 1; in <= 6; ++in) {
      EXPECT_EQ(meas_.GetInputFlag(in), s.flags[static_cast<size_t>(in - 1)]) << "input " << in;
      EXPECT_EQ(meas_.GetValue(in), s.values[static_cast<size_t>(in - 1)]) << "input " << in;
    }
  }
  EXPECT_EQ(meas_.GetInputFlag(0), 0);
  EXPECT_EQ(meas_.GetValue(7), 0);
}

TEST_F(ProtocolTest, BlockRequestsAndNumbers) {
  for (int no = 1; no <= 4; ++no) {
    SCOPED_TRACE(no);
    sent_.clear();
    ASSERT_EQ(meas_.RequestBlock(no), 1);
    EXPECT_TRUE(meas_.IsBlockRunning());
    AnswerAll();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].id, CANID_REQUEST);
    EXPECT_EQ(Bytes(sent_[0]), (std::vector<int>{CMD_BLOCK, 1, 1, no}));
    EXPECT_EQ(Bytes(sent_[1]), (std::vector<int>{CMD_BLOCK, 3, 1}));
  }
  sent_.clear();
  meas_.OnCanMsg(Frame(CANID_BLOCK, {0xFF, 0xFF}));
  ASSERT_TRUE(meas_.IsBlockDone());
  for (int bad : {0, 5, -1}) {
    EXPECT_EQ(meas_.RequestBlock(bad), 0);
    EXPECT_TRUE(meas_.IsBlockDone());
  }
  EXPECT_EQ(meas_.m_CmdSeq.GetQueuedCount(), 0);
}

TEST_F(ProtocolTest, HardwareBlockFrames) {
  CEepromImage& img = *meas_.m_pEeprom;
  // Frames outside a transfer are dropped.
  meas_.OnCanMsg(Frame(CANID_BLOCK, {0, 0, 1, 2, 3, 4, 5, 6}));
  meas_.OnCanMsg(Frame(CANID_BLOCK, {0xFF, 0xFF}));
  EXPECT_FALSE(meas_.IsBlockDone());
  EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS), 0);

  // Bytes of an earlier read go when the block is requested.
  img.GetBytes()[EEP_HARDWARE_OFS + 40] = 0xAA;
  ASSERT_EQ(meas_.RequestBlock(EEP_BLOCK_HARDWARE), 1);
  EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS + 40), 0);

  for (int ofs = 0; ofs <= 60; ofs += 6) {
    CanMsg m = Frame(CANID_BLOCK, {ofs, 0});
    for (int k = 0; k < 6; ++k) m.data[2 + k] = static_cast<BYTE>(ofs + k + 1);
    m.dlc = 8;
    meas_.OnCanMsg(m);
  }
  meas_.OnCanMsg(Frame(CANID_BLOCK, {66, 0, 67, 68, 0xEE, 0xEE, 0xEE, 0xEE}));  // 2 bytes fit
  meas_.OnCanMsg(Frame(CANID_BLOCK, {68, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));  // beyond
  meas_.OnCanMsg(Frame(CANID_BLOCK, {0xFF}));  // length 1
  EXPECT_FALSE(meas_.IsBlockDone());
  for (int k = 0; k < 68; ++k) EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS + k), k + 1) << k;
  EXPECT_EQ(img.GetU8(EEP_WORK_OFS), 0) << "nothing written past the block";

  // A short frame copies only what it carries.
  CanMsg shortFrame = Frame(CANID_BLOCK, {12, 0, 0x51, 0x52, 0x53, 0xEE, 0xEE, 0xEE}, 5);
  meas_.OnCanMsg(shortFrame);
  EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS + 12), 0x51);
  EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS + 14), 0x53);
  EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS + 15), 16);
  meas_.OnCanMsg(Frame(CANID_BLOCK, {18, 0}));  // offset only
  EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS + 18), 19);

  meas_.OnCanMsg(Frame(CANID_BLOCK, {0xFF, 0xFF, 0, 0}));
  EXPECT_TRUE(meas_.IsBlockDone());
  EXPECT_FALSE(meas_.IsBlockRunning());
  // After the end marker, data frames no longer reach the block.
  meas_.OnCanMsg(Frame(CANID_BLOCK, {0, 0, 0xEE, 0xEE}));
  EXPECT_EQ(img.GetU8(EEP_HARDWARE_OFS), 1);
}

TEST_F(ProtocolTest, WholeBlocksWithGoodAndBadCheckValues) {
  struct Case {
    int no;
    int size;
    bool good;
  };
  const Case cases[] = {{EEP_BLOCK_CONFIG, 54, true},   {EEP_BLOCK_HARDWARE, 68, false},
                        {EEP_BLOCK_ANALOGPT, 108, true}, {EEP_BLOCK_WORK, 31, false},
                        {EEP_BLOCK_CONFIG, 54, false},  {EEP_BLOCK_WORK, 31, true}};
  CEepromImage& img = *meas_.m_pEeprom;
  int failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no);
    const std::vector<BYTE> block = BlockWithCrc(c.size, c.no * 31, c.good);
    ASSERT_EQ(meas_.RequestBlock(c.no), 1);
    EXPECT_EQ(img.GetCheckResult(c.no), EEP_CHECK_NONE);
    AnswerAll();
    FeedBlock(block);
    EXPECT_TRUE(meas_.IsBlockDone());
    EXPECT_EQ(img.GetCheckResult(c.no), c.good ? EEP_CHECK_OK : EEP_CHECK_FAILED);
    // Done either way, with the bytes as received, at the block's place in the image.
    WORD len = 0;
    const BYTE* at = img.GetBlock(c.no, &len);
    ASSERT_EQ(len, c.size);
    EXPECT_EQ(std::vector<BYTE>(at, at + len), block);
    if (!c.good) ++failures;
  }
  // One report line per failed block, from the controller's source.
  const std::string log = Log();
  size_t lines = 0;
  for (size_t p = log.find("(-6) - Datei: qorn_meas"); p != std::string::npos;
       p = log.find("(-6) - Datei: qorn_meas", p + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(failures)) << log;
  EXPECT_NE(log.find("EEPROM Block 2"), std::string::npos) << log;

  // The blocks read earlier stay when another one is read again.
  EXPECT_EQ(img.GetCheckResult(EEP_BLOCK_HARDWARE), EEP_CHECK_FAILED);
  EXPECT_EQ(img.GetCheckResult(EEP_BLOCK_ANALOGPT), EEP_CHECK_OK);
}

// The answer to the block request is not what completes a block: only its end marker is.
TEST_F(ProtocolTest, BlockIsDoneOnlyAtItsEndMarker) {
  ASSERT_EQ(meas_.RequestBlock(EEP_BLOCK_WORK), 1);
  AnswerAll();
  EXPECT_EQ(meas_.m_CmdSeq.GetSlotStatus(CMD_BLOCK), CMD_ANSWERED);
  EXPECT_FALSE(meas_.IsBlockDone());
  // Half a block: what came, and zeros for the rest.
  meas_.OnCanMsg(Frame(CANID_BLOCK, {0, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(meas_.m_pEeprom->GetU16(EEP_WORK_PROG_VERSION), 3 + 4 * 256);
  EXPECT_EQ(meas_.m_pEeprom->GetU32(EEP_WORK_CANID), 6u);
  EXPECT_FALSE(meas_.IsBlockDone());
}

}  // namespace
