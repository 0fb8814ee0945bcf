#pragma once
// Makes every flush of one data file take a while of the program's monotonic
// clock, as a disk that answers, but late (a share that is slow now and
// then): a flush goes on once the clock has moved on by the delay since it
// began. The test moves the clock and then calls Moved(), which lets go of a
// flush whose time has come and returns once it has gone on, and Settle(),
// which returns once the file's writer waits here again or has nothing to
// write: so the next cycle finds the disk as the clock says, however slow
// the machine is.
//
//   FlappingFlush late(path, 11000);   // path as on disk
//   Tick(); late.Moved(); late.Settle([&] { return !file.IsWritePending(); });

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "measure/datafileio.h"
#include "platform/clock.h"
#include "support/wait_until.h"

class FlappingFlush : public CDataFileFlushHook {
 public:
  FlappingFlush(const std::string& path, std::int64_t delayMs) : path_(path), delayMs_(delayMs) {
    SetDataFileFlushHook(this);
  }
  // Returns once no flush is inside any more.
  ~FlappingFlush() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      changed_.notify_all();
    }
    SetDataFileFlushHook(nullptr);
  }
  FlappingFlush(const FlappingFlush&) = delete;
  FlappingFlush& operator=(const FlappingFlush&) = delete;

  int BeforeFlush(const std::string& path) override {
    if (path != path_) return 0;
    std::unique_lock<std::mutex> lock(mutex_);
    const long n = ++entered_;
    dueMs_ = platform::MonotonicMs() + delayMs_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kHangBound, [&] { return stopped_ || released_ >= n; })) timedOut_ = true;
    ++left_;
    changed_.notify_all();
    return 0;
  }
  bool Holds(const std::string& path) const override { return path == path_; }
  // The clock has moved: a flush whose time has come goes on now; returns
  // once it has left (false when it did not within the long while).
  bool Moved() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (left_ == entered_ || platform::MonotonicMs() < dueMs_) return true;
    released_ = entered_;
    changed_.notify_all();
    return changed_.wait_for(lock, kHangBound, [&] { return left_ >= released_; });
  }
  // Returns once a flush waits here for its time, or writerIdle() says that
  // the writer has nothing to write (false when neither came within the
  // long while). writerIdle is asked without this hook's lock.
  bool Settle(const std::function<bool()>& writerIdle) {
    const auto end = std::chrono::steady_clock::now() + kHangBound;
    for (;;) {
      if (Held()) return true;
      if (writerIdle()) return true;
      std::unique_lock<std::mutex> lock(mutex_);
      if (std::chrono::steady_clock::now() > end) return false;
      changed_.wait_for(lock, std::chrono::microseconds(50), [&] { return entered_ > released_; });
    }
  }
  // Flushes that were held until their time came.
  long Flushes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return left_;
  }
  // A flush went on after the long while without its time having come: the
  // test stopped moving the clock.
  bool TimedOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timedOut_;
  }

 private:
  bool Held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entered_ > released_;
  }

  const std::string path_;
  const std::int64_t delayMs_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  long entered_ = 0;
  long left_ = 0;
  long released_ = 0;
  std::int64_t dueMs_ = 0;
  bool stopped_ = false;
  bool timedOut_ = false;
};
