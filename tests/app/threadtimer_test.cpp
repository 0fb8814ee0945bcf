#include "app/threadtimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tools_source/logfile.h"

namespace {

// Runs the stop on a thread of its own; a stop that hangs ends the test
// program, since nothing could stop that thread again.
void StopOrDie(DWORD nWaitMs = 10000) {
  std::promise<void> done;
  std::future<void> stopped = done.get_future();
  std::thread stopper([&] {
    StopTimerThread(nWaitMs);
    done.set_value();
  });
  if (stopped.wait_for(kHangBound) != std::future_status::ready) {
    ADD_FAILURE() << "the stop of the timer thread hangs";
    std::fflush(stdout);
    std::_Exit(1);
  }
  stopper.join();
}

class TimerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTimerTickHandler([this](DWORD n) {
      {
        std::lock_guard<std::mutex> lock(m_mtx);
        m_ticks.push_back(n);
      }
      m_cv.notify_all();
    });
  }
  void TearDown() override {
    StopTimerThread();
    SetTimerTickHandler(nullptr);
  }

  bool WaitForTicks(size_t n) {
    std::unique_lock<std::mutex> lock(m_mtx);
    return m_cv.wait_for(lock, kHangBound, [&] { return m_ticks.size() >= n; });
  }
  std::vector<DWORD> Ticks() {
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_ticks;
  }
  void ClearTicks() {
    std::lock_guard<std::mutex> lock(m_mtx);
    m_ticks.clear();
  }

  std::mutex m_mtx;
  std::condition_variable m_cv;
  std::vector<DWORD> m_ticks;
};

TEST_F(TimerThreadTest, TicksEverySecondUntilStopped) {
  ASSERT_EQ(0, StartTimerThread());
  EXPECT_TRUE(IsTimerThreadRunning());
  // The first period is signalled at once, the second a second later.
  ASSERT_TRUE(WaitForTicks(2));
  StopTimerThread();
  EXPECT_FALSE(IsTimerThreadRunning());

  const std::vector<DWORD> ticks = Ticks();
  for (size_t i = 0; i < ticks.size(); i++) EXPECT_EQ(i + 1, ticks[i]);
  EXPECT_EQ(ticks.size(), GetTimerTicks());
}

TEST_F(TimerThreadTest, StopDoesNotWaitForTheNextPeriod) {
  // With an hour between periods, a stop that waited for the timer would hang.
  ASSERT_EQ(0, StartTimerThread(3600 * 1000));
  ASSERT_TRUE(WaitForTicks(1));
  EXPECT_EQ(-4, StartTimerThread()) << "a second thread must not be started";
  StopOrDie();
  EXPECT_FALSE(IsTimerThreadRunning());
  EXPECT_EQ(std::vector<DWORD>{1}, Ticks());

  StopTimerThread();  // twice is harmless
  EXPECT_FALSE(IsTimerThreadRunning());

  // A new start counts from the beginning again.
  ClearTicks();
  ASSERT_EQ(0, StartTimerThread(3600 * 1000));
  ASSERT_TRUE(WaitForTicks(1));
  StopOrDie();
  EXPECT_EQ(std::vector<DWORD>{1}, Ticks());
}

TEST_F(TimerThreadTest, StopWithoutStartIsHarmless) {
  StopTimerThread();
  StopTimerThread();
  EXPECT_FALSE(IsTimerThreadRunning());
  EXPECT_TRUE(Ticks().empty());
}

TEST_F(TimerThreadTest, HandlerCanBeReplacedWhileRunning) {
  ASSERT_EQ(0, StartTimerThread(1));
  ASSERT_TRUE(WaitForTicks(3));

  std::mutex mtx;
  std::condition_variable cv;
  DWORD nLast = 0;
  SetTimerTickHandler([&](DWORD n) {
    {
      std::lock_guard<std::mutex> lock(mtx);
      nLast = n;
    }
    cv.notify_all();
  });
  const size_t nOld = Ticks().size();
  {
    std::unique_lock<std::mutex> lock(mtx);
    ASSERT_TRUE(cv.wait_for(lock, kHangBound, [&] { return nLast > nOld; }));
  }
  StopTimerThread();
  // Once replaced, the old handler was called no more.
  const std::vector<DWORD> ticks = Ticks();
  EXPECT_EQ(nOld, ticks.size());
  EXPECT_EQ(nOld, ticks.back());
}

class TimerThreadStopTest : public TimerThreadTest {
 protected:
  TimerThreadStopTest() : log_(dir_.file("KELVIX.LOG")) { g_LogFile.SetFileName(log_.c_str()); }
  ~TimerThreadStopTest() override { g_LogFile.SetFileName(""); }

  TempDir dir_;
  std::string log_;
};

// A tick that takes longer than the period leaves a period due at every
// wait; the stop still wins, within the stop's wait: the thread has ended
// (nothing reported), so no tick follows the stop.
TEST_F(TimerThreadStopTest, StopWinsOverADueTick) {
  SetTimerTickHandler([this](DWORD n) {
    {
      std::lock_guard<std::mutex> lock(m_mtx);
      m_ticks.push_back(n);
    }
    m_cv.notify_all();
    // Longer than the period on any machine: a sleep never ends early.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  });
  ASSERT_EQ(0, StartTimerThread(1));
  ASSERT_TRUE(WaitForTicks(5));
  StopOrDie();
  EXPECT_FALSE(IsTimerThreadRunning());
  EXPECT_EQ(ReadFileBytes(log_), "");
}

// A handler that does not return: the stop gives up after its wait, says so
// in the report file, and the thread ends by itself once the handler returns.
TEST_F(TimerThreadStopTest, StopGivesUpAfterItsWaitAndReports) {
  std::mutex mtx;
  std::condition_variable cv;
  bool entered = false;
  bool release = false;
  SetTimerTickHandler([&](DWORD) {
    std::unique_lock<std::mutex> lock(mtx);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  ASSERT_EQ(0, StartTimerThread(1));
  {
    std::unique_lock<std::mutex> lock(mtx);
    ASSERT_TRUE(cv.wait_for(lock, kHangBound, [&] { return entered; }));
  }
  StopOrDie(50);
  EXPECT_FALSE(IsTimerThreadRunning());
  const std::string log = ReadFileBytes(log_);
  EXPECT_NE(log.find("Timer Thread nach 50 ms nicht beendet (-3) - Datei: threadtimer"), std::string::npos) << log;

  // Let the old thread go; a new one starts and stops as usual.
  {
    std::lock_guard<std::mutex> lock(mtx);
    release = true;
  }
  cv.notify_all();
  std::promise<DWORD> first;
  SetTimerTickHandler([&](DWORD n) {  // once the old handler has returned
    if (n == 1) first.set_value(n);
  });
  ASSERT_EQ(0, StartTimerThread(3600 * 1000));
  std::future<DWORD> ticked = first.get_future();
  ASSERT_EQ(ticked.wait_for(kHangBound), std::future_status::ready);
  StopOrDie();
  EXPECT_EQ(GetTimerTicks(), 1u);
  EXPECT_EQ(ReadFileBytes(log_), log);
}

}  // namespace
