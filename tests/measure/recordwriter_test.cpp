// The running channels' records reach their files on the record writer's
// thread: a slow disk never holds the cycle that hands them over, a stop
// returns only once they are on disk, and a failure comes back to the channel.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "measure/chan_support.h"
#include "measure/qorn_measchan.h"
#include "measure/recordwriter.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// A flush that waits at a gate, as one on a slow disk does. A flush on the
// thread that handed the record over is counted and let through: there it
// would hold the cycle.
class GatedFlush : public CDataFileFlushHook {
 public:
  GatedFlush() : caller_(std::this_thread::get_id()) { SetDataFileFlushHook(this); }
  ~GatedFlush() {
    Open();
    SetDataFileFlushHook(nullptr);
  }
  int BeforeFlush() override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == caller_) {
      ++onCaller_;
      return 0;
    }
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    return 0;
  }
  // True once a flush waits at the gate (false after a long while without).
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return held_ > 0; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int onCaller() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return onCaller_;
  }

 private:
  const std::thread::id caller_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int held_ = 0;
  int onCaller_ = 0;
};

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
  ASSERT_TRUE(gate.WaitUntilHeld()) << "no flush reached the writer's thread";
  // The writer sits in a flush: the next value sets are handed over all the same.
  ValueSet({&k1, &k2}, 2);
  ValueSet({&k1, &k2}, 3);
  EXPECT_EQ(gate.onCaller(), 0);

  gate.Open();
  owner_.writer.Flush();
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Times(n), (std::vector<DWORD>{60, 120, 180}));
    // The start time went ahead of the records.
    EXPECT_EQ(ReadFileBytes(Path(n)).substr(DATAFILE_OFS_STARTTIME + 8, 4), std::string("\xE6\x07\0\0", 4));
  }
}

TEST_F(RecordWriterTest, StopReturnsOnceTheRecordsAreOnDisk) {
  CMeasChan& k1 = Started(1);
  CMeasChan& k2 = Started(2);  // keeps the writer running
  GatedFlush gate;
  for (DWORD counter = 1; counter <= 5; ++counter) ValueSet({&k1}, counter);
  ASSERT_TRUE(gate.WaitUntilHeld());
  // The disk goes on only after the stop has begun.
  std::thread disk([&] {
    std::this_thread::sleep_for(50ms);
    gate.Open();
  });
  k1.Stop();
  EXPECT_EQ(Times(1), (std::vector<DWORD>{60, 120, 180, 240, 300}));
  EXPECT_FALSE(k1.IsOpen());
  disk.join();
  EXPECT_TRUE(owner_.writer.IsRunning());
  k2.Stop();
  EXPECT_FALSE(owner_.writer.IsRunning());  // no file left to write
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
    EXPECT_EQ(Times(1), std::vector<DWORD>{60});
  }
}

}  // namespace
