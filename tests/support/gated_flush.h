#pragma once
// Holds every data file's flushes on the record writer's threads at a gate,
// as slow storage does, until the gate opens; then, or after a long while,
// they go on. A flush on the thread that made the gate (the one that hands the
// records over, the cycle's) is counted and let through: held there, it would
// hold the test itself. The long while turns a caller that waits for the disk
// into a test failure instead of a hang.
//
//   GatedFlush gate;
//   chan.Start(...);                       // the header goes to its writer
//   ASSERT_TRUE(gate.WaitUntilHolding(1));
//   EXPECT_EQ(gate.TimedOut(), 0);         // the start did not wait for it

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "measure/datafileio.h"
#include "support/wait_until.h"

class GatedFlush : public CDataFileFlushHook {
 public:
  GatedFlush() : owner_(std::this_thread::get_id()) { SetDataFileFlushHook(this); }
  // Returns once no flush is inside any more.
  ~GatedFlush() {
    Open();
    SetDataFileFlushHook(nullptr);
  }
  GatedFlush(const GatedFlush&) = delete;
  GatedFlush& operator=(const GatedFlush&) = delete;

  int BeforeFlush(const std::string&) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == owner_) {
      ++onOwner_;
      return 0;
    }
    ++holding_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kHangBound, [&] { return open_; })) ++timedOut_;
    --holding_;
    return 0;
  }
  bool Holds(const std::string&) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !open_;
  }
  // True once n flushes wait at the gate at the same time (false after a
  // long while without).
  bool WaitUntilHolding(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kHangBound, [&] { return holding_ >= n; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Flushes that went on after the long while with the gate still shut: a
  // caller waited for them.
  int TimedOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timedOut_;
  }
  // Flushes on the thread that made the gate.
  int OnOwnerThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return onOwner_;
  }

 private:
  const std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int holding_ = 0;
  int timedOut_ = 0;
  int onOwner_ = 0;
};
