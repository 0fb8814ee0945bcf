#include "app/threadtimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Bound for events that are due at once or within a second; only a hang
// reaches it.
constexpr auto kGenerous = std::chrono::seconds(30);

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
    return m_cv.wait_for(lock, kGenerous, [&] { return m_ticks.size() >= n; });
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
  StopTimerThread();
  EXPECT_FALSE(IsTimerThreadRunning());
  EXPECT_EQ(std::vector<DWORD>{1}, Ticks());

  StopTimerThread();  // twice is harmless
  EXPECT_FALSE(IsTimerThreadRunning());

  // A new start counts from the beginning again.
  ClearTicks();
  ASSERT_EQ(0, StartTimerThread(3600 * 1000));
  ASSERT_TRUE(WaitForTicks(1));
  StopTimerThread();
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
    ASSERT_TRUE(cv.wait_for(lock, kGenerous, [&] { return nLast > nOld; }));
  }
  StopTimerThread();
  // Once replaced, the old handler was called no more.
  const std::vector<DWORD> ticks = Ticks();
  EXPECT_EQ(nOld, ticks.size());
  EXPECT_EQ(nOld, ticks.back());
}

}  // namespace
