#pragma once
// Holds every flush of one data file, as a disk that does not answer (a
// share that is gone, a pulled stick), until it is let through; then, or
// after a long while, the flushes go on. The long while makes a caller that
// waits for the file show as slow instead of hanging the test.
//
//   HeldFlush hung(path);          // path as on disk
//   ASSERT_TRUE(hung.WaitUntilHeld());
//   chan.Stop();
//   EXPECT_TRUE(hung.StillHolding());   // the stop did not wait for the file

#include <condition_variable>
#include <mutex>
#include <string>

#include "measure/datafileio.h"
#include "support/wait_until.h"

class HeldFlush : public CDataFileFlushHook {
 public:
  explicit HeldFlush(const std::string& path) : path_(path) { SetDataFileFlushHook(this); }
  // Returns once no flush is inside any more.
  ~HeldFlush() {
    Open();
    SetDataFileFlushHook(nullptr);
  }
  HeldFlush(const HeldFlush&) = delete;
  HeldFlush& operator=(const HeldFlush&) = delete;

  int BeforeFlush(const std::string& path) override {
    if (path != path_) return 0;
    std::unique_lock<std::mutex> lock(mutex_);
    ++held_;
    ++inside_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kHangBound, [&] { return open_; })) timedOut_ = true;
    --inside_;
    return error_;
  }
  bool Holds(const std::string& path) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return path == path_ && !open_;
  }
  // True once a flush of the file is held (false after a long while without).
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kHangBound, [&] { return held_ > 0; });
  }
  // A flush of the file waits here now, and none went on after the long
  // while: whatever returned meanwhile did not wait for the file.
  bool StillHolding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inside_ > 0 && !open_ && !timedOut_;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Lets the flushes through failing with this error number, as a disk that
  // comes back broken.
  void Fail(int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = error;
    open_ = true;
    changed_.notify_all();
  }

 private:
  const std::string path_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int error_ = 0;
  int held_ = 0;
  int inside_ = 0;
  bool timedOut_ = false;
};
