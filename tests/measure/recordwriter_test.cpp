// The running channels' records reach their files on the record writer's
// threads, one a file: a slow or hung disk never holds the cycle that hands
// them over nor another file, a stop returns at once and the file is closed
// only once its records are on disk, and a failure comes back to the channel.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "measure/chan_support.h"
#include "measure/qorn_measchan.h"
#include "measure/recordwriter.h"
#include "support/file_size_limit.h"
#include "support/gated_flush.h"
#include "support/held_flush.h"
#include "support/manual_clock.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

// A controller stand-in whose channels write through a record writer.
class WriterOwner : public TestOwner {
 public:
  CRecordWriter* GetRecordWriter() override { return &writer; }
  CRecordWriter writer;
};

class RecordWriterTest : public ::testing::Test {
 protected:
  RecordWriterTest() : clock_(MakeUtc100ns(2022, 3, 13, 9, 5, 7)), user_("Ute", dir_.path()) {}

  CMeasChan& Started(int n) {
    chans_.push_back(std::make_unique<CMeasChan>(&owner_, n - 1));
    CMeasChan& chan = *chans_.back();
    chan.SetName(("K" + std::to_string(n)).c_str());
    chan.SetDataFilePath(Path(n).c_str());
    chan.SetOverwriteOk(TRUE);
    chan.SetOnFlag(TRUE);
    EXPECT_EQ(chan.Start(60), 0);
    return chan;
  }
  // One value set: each channel takes its value and hands its record over.
  static void ValueSet(const std::vector<CMeasChan*>& chans, DWORD counter) {
    for (CMeasChan* chan : chans) {
      chan->TakeValue(counter, 60, 10000);
      EXPECT_EQ(chan->WriteNewRecord(), 0);
    }
  }
  std::string Path(int n) const { return dir_.file("k" + std::to_string(n) + ".dat"); }
  std::vector<DWORD> Times(int n) const {
    std::vector<DWORD> times;
    for (const Record& r : Records(ReadFileBytes(Path(n)))) times.push_back(r.time);
    return times;
  }

  TempDir dir_;
  ManualClockScope clock_;
  ActiveUserScope user_;
  WriterOwner owner_;  // outlives the channels, which close through it
  std::vector<std::unique_ptr<CMeasChan>> chans_;
};

TEST_F(RecordWriterTest, SlowFlushDoesNotHoldTheCycle) {
  CMeasChan& k1 = Started(1);
  CMeasChan& k2 = Started(2);
  GatedFlush gate;
  ValueSet({&k1, &k2}, 1);
  ASSERT_TRUE(gate.WaitUntilHolding(1)) << "no flush waits at the gate: none reached the writer, or the "
                                           "hand-over waited until the gate let it go";
  // The writer sits in a flush: the next value sets are handed over all the
  // same, without waiting for it.
  ValueSet({&k1, &k2}, 2);
  ValueSet({&k1, &k2}, 3);
  EXPECT_EQ(gate.TimedOut(), 0);
  EXPECT_EQ(gate.OnOwnerThread(), 0);

  gate.Open();
  owner_.writer.Flush();
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Times(n), (std::vector<DWORD>{60, 120, 180}));
    // The start time went ahead of the records.
    EXPECT_EQ(ReadFileBytes(Path(n)).substr(DATAFILE_OFS_STARTTIME + 8, 4), std::string("\xE6\x07\0\0", 4));
  }
}

// The writer's own state orders the test: the stop comes while the file's
// writer is held in its flush, and the file must not be closed before that
// flush is let through.
TEST_F(RecordWriterTest, StopReturnsAtOnceAndTheFileClosesOnceItsRecordsAreOnDisk) {
  CMeasChan& k1 = Started(1);
  CMeasChan& k2 = Started(2);  // keeps a file open
  owner_.writer.Flush();
  HeldFlush held(Path(1));
  for (DWORD counter = 1; counter <= 5; ++counter) ValueSet({&k1}, counter);
  ASSERT_TRUE(held.WaitUntilHeld());
  k1.Stop();
  EXPECT_FALSE(k1.IsOpen());
  EXPECT_TRUE(k1.IsClosing());
  EXPECT_FALSE(k1.TakeClosed());

  held.Open();
  ASSERT_TRUE(k1.WaitClosed(kHangBoundMs));
  EXPECT_FALSE(k1.IsClosing());
  EXPECT_EQ(Times(1), (std::vector<DWORD>{60, 120, 180, 240, 300}));
  EXPECT_TRUE(owner_.writer.IsRunning());
  k2.Stop();
  ASSERT_TRUE(k2.WaitClosed(kHangBoundMs));
  EXPECT_FALSE(owner_.writer.IsRunning());  // no file left open
}

// One file's flush hangs, as on a share that is gone: the other files' records
// reach their disk all the same, a stop of a healthy channel returns while the
// flush still hangs, and so does the hung channel's, which shows that it is
// being stopped and cannot start again until its file is closed.
TEST_F(RecordWriterTest, HungFileHoldsUpNoOtherFileAndNoStop) {
  CMeasChan& k1 = Started(1);
  CMeasChan& k2 = Started(2);
  CMeasChan& k3 = Started(3);
  owner_.writer.Flush();
  HeldFlush hung(Path(1));
  ValueSet({&k1, &k2, &k3}, 1);
  ASSERT_TRUE(hung.WaitUntilHeld());
  for (DWORD counter = 1; counter <= 2; ++counter) {
    if (counter > 1) ValueSet({&k1, &k2, &k3}, counter);
    EXPECT_TRUE(WaitUntil([&] { return Times(2).size() == counter && Times(3).size() == counter; })) << counter;
  }

  k2.Stop();
  EXPECT_TRUE(hung.StillHolding()) << "the healthy channel's stop waited for the hung file";
  ASSERT_TRUE(k2.WaitClosed(kHangBoundMs));
  EXPECT_EQ(Times(2), (std::vector<DWORD>{60, 120}));

  k1.Stop();
  EXPECT_TRUE(hung.StillHolding()) << "the stop waited for its hung file";
  EXPECT_STREQ(k1.GetColumnText(CHANCOL_ONOFF), "Wird gestoppt");
  EXPECT_STREQ(k1.GetColumnText(CHANCOL_STATUS), "Wird gestoppt");
  // The copies that the tables show tell it as well.
  EXPECT_STREQ(CMeasChan(k1).GetColumnText(CHANCOL_STATUS), "Wird gestoppt");
  {
    ScriptedMessageBoxes boxes({IDYES});
    k1.SetOverwriteOk(TRUE);
    k1.SetOnFlag(TRUE);
    EXPECT_EQ(k1.Start(60), -1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Messkanal <K1> - Datenfile des letzten Laufs wird noch "
                                                      "geschrieben - Start abgebrochen!"});
    EXPECT_TRUE(k1.IsClosing());
  }
  EXPECT_FALSE(k1.TakeClosed());

  hung.Open();
  ASSERT_TRUE(k1.WaitClosed(kHangBoundMs));
  EXPECT_STREQ(k1.GetColumnText(CHANCOL_STATUS), "Aus");
  EXPECT_EQ(Times(1), (std::vector<DWORD>{60, 120}));
  k1.SetOnFlag(TRUE);
  EXPECT_EQ(k1.Start(60), 0);
}

// The header goes to the file's writer as well: a start returns before it is
// written, and one whose header cannot be written leaves no file and shows
// the failure in the channel's row.
TEST_F(RecordWriterTest, HeaderThatCannotBeWrittenLeavesNoFile) {
  const DWORD errors = g_LogFile.GetErrorCount();
  ScriptedMessageBoxes boxes;
  CMeasChan* k1 = nullptr;
  {
    FileSizeLimit limit(100);  // less than a header
    k1 = &Started(1);
    owner_.writer.Flush();
  }
  EXPECT_EQ(FileSize(Path(1)), -1);
  EXPECT_EQ(boxes.count(), 0u);  // the controller tells it, once
  EXPECT_TRUE(k1->TakeWriterFailure());
  EXPECT_TRUE(k1->HasHeaderFailed());
  EXPECT_STREQ(k1->GetColumnText(CHANCOL_STATUS), "Schreibfehler");
  EXPECT_EQ(k1->HeaderFailureMessage(),
            "Messkanal <K1> - Datenfile konnte nicht geschrieben werden - Start abgebrochen!\nFehler: Maximale "
            "Dateigr\xF6\xDF" "e erreicht");
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
  k1->TakeValue(1, 60, 10000);
  EXPECT_EQ(k1->WriteNewRecord(), -3);
  k1->Stop();
  EXPECT_TRUE(k1->WaitClosed(kHangBoundMs));
  EXPECT_EQ(FileSize(Path(1)), -1);
}

// A full disk met on the writer's thread: the file is cut back to its last
// whole record, nothing more goes into it, and the channel learns of it
// once, from the cycle or at its stop, whichever comes first.
TEST_F(RecordWriterTest, FailureComesBackToTheChannelOnce) {
  for (const bool atStop : {false, true}) {
    SCOPED_TRACE(atStop ? "taken at the stop" : "taken by the cycle");
    chans_.clear();
    CMeasChan& k1 = Started(1);
    const DWORD errors = g_LogFile.GetErrorCount();
    {
      FileSizeLimit limit(1036 + 8 + 4);  // one record and half of the next
      ValueSet({&k1}, 1);
      ValueSet({&k1}, 2);
      owner_.writer.Flush();
    }
    EXPECT_FALSE(k1.HasWriteError());  // not yet taken
    EXPECT_EQ(FileSize(Path(1)), 1044);
    if (atStop) {
      k1.Stop();
      ASSERT_TRUE(k1.WaitClosed(kHangBoundMs));
    } else {
      EXPECT_TRUE(k1.TakeWriterFailure());
      EXPECT_FALSE(k1.TakeWriterFailure());
      k1.TakeValue(3, 60, 10000);
      EXPECT_EQ(k1.WriteNewRecord(), -3);
    }
    EXPECT_TRUE(k1.HasWriteError());
    EXPECT_TRUE(k1.TakeUntoldWriteError());
    EXPECT_FALSE(k1.TakeUntoldWriteError());
    EXPECT_EQ(k1.GetWriteErrorText(), "Maximale Dateigr\xF6\xDF" "e erreicht");
    EXPECT_STREQ(k1.GetCountText(), "1");
    EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
    k1.Stop();
    ASSERT_TRUE(k1.WaitClosed(kHangBoundMs));
    EXPECT_EQ(Times(1), std::vector<DWORD>{60});
  }
}

}  // namespace
