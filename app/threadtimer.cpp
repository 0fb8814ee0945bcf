#include "app/threadtimer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

void DebugTrace(const char* text) {
#ifndef NDEBUG
  std::fputs(text, stderr);
#else
  (void)text;
#endif
}

// The timer and the stop event share one lock and one condition variable, so
// that the thread can sleep until the first of the two is signalled.
std::mutex g_mtxWait;
std::condition_variable g_cvWait;

class CWaitObject {
 public:
  virtual ~CWaitObject() = default;
  // With g_mtxWait held: takes the signal when it is set (auto-reset).
  virtual bool TakeSignal(Clock::time_point now) = 0;
  // With g_mtxWait held: when the object signals itself next.
  virtual Clock::time_point NextDue() const { return Clock::time_point::max(); }
};

class CStopEvent : public CWaitObject {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> lock(g_mtxWait);
      m_bSignalled = true;
    }
    g_cvWait.notify_all();
  }
  bool TakeSignal(Clock::time_point) override { return std::exchange(m_bSignalled, false); }

 private:
  bool m_bSignalled = false;
};

class CWaitTimer : public CWaitObject {
 public:
  void Start(Clock::duration firstDue, Clock::duration period) {
    {
      std::lock_guard<std::mutex> lock(g_mtxWait);
      m_bArmed = true;
      m_due = Clock::now() + firstDue;
      m_period = period;
    }
    g_cvWait.notify_all();
  }
  void Cancel() {
    std::lock_guard<std::mutex> lock(g_mtxWait);
    m_bArmed = false;
  }
  bool TakeSignal(Clock::time_point now) override {
    if (!m_bArmed || now < m_due) return false;
    if (m_period <= Clock::duration::zero()) {
      m_bArmed = false;
    } else {
      // Periods missed while nobody waited are signalled once, not made up for.
      do m_due += m_period;
      while (m_due <= now);
    }
    return true;
  }
  Clock::time_point NextDue() const override { return m_bArmed ? m_due : Clock::time_point::max(); }

 private:
  bool m_bArmed = false;
  Clock::time_point m_due{};
  Clock::duration m_period{};
};

// Index of the first signalled object, the lower index first when both are;
// -1 when an object is missing. Waits without time-out.
int WaitForFirst(const std::array<CWaitObject*, 2>& ah) {
  for (CWaitObject* p : ah)
    if (p == nullptr) return -1;
  std::unique_lock<std::mutex> lock(g_mtxWait);
  for (;;) {
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < 2; i++)
      if (ah[i]->TakeSignal(now)) return i;
    const Clock::time_point due = std::min(ah[0]->NextDue(), ah[1]->NextDue());
    if (due == Clock::time_point::max())
      g_cvWait.wait(lock);
    else
      g_cvWait.wait_until(lock, due);
  }
}

std::unique_ptr<CWaitTimer> g_hMeasTimer;
std::unique_ptr<CStopEvent> g_hTimerStop;
std::unique_ptr<std::thread> g_pTimerThread;
std::atomic<DWORD> g_nTimerTicks{0};
// Recursive, like the critical section it stands for.
std::recursive_mutex g_csTimer;
BOOL g_bTimerLockInit = FALSE;
std::function<void(DWORD)> g_fnTickHandler;  // guarded by g_csTimer

UINT TimerThreadProc(CWaitTimer* pTimer, CStopEvent* pStop, DWORD nPeriodMs) {
  const std::array<CWaitObject*, 2> ah = {pTimer, pStop};
  DebugTrace("Timer Thread wurde gestartet\n");
  g_nTimerTicks = 0;
  pTimer->Start(std::chrono::nanoseconds(100), std::chrono::milliseconds(nPeriodMs));
  for (;;) {
    const int n = WaitForFirst(ah);
    if (n == 0) {
      std::lock_guard<std::recursive_mutex> lock(g_csTimer);
      const DWORD nTicks = ++g_nTimerTicks;
      if (g_fnTickHandler) g_fnTickHandler(nTicks);
      continue;
    }
    // The stop event, or a wait that failed: waiting again could only fail
    // again, so the thread ends either way.
    break;
  }
  DebugTrace("Timer Thread wurde beendet\n");
  return 0;
}

}  // namespace

int StartTimerThread(DWORD nPeriodMs) {
  if (g_pTimerThread) return -4;

  g_hMeasTimer.reset(new (std::nothrow) CWaitTimer);
  if (!g_hMeasTimer) return -1;
  g_hTimerStop.reset(new (std::nothrow) CStopEvent);
  if (!g_hTimerStop) {
    g_hMeasTimer.reset();
    return -2;
  }
  try {
    g_pTimerThread =
        std::make_unique<std::thread>(TimerThreadProc, g_hMeasTimer.get(), g_hTimerStop.get(), nPeriodMs);
  } catch (const std::exception&) {
    g_pTimerThread.reset();
    g_hMeasTimer.reset();
    g_hTimerStop.reset();
    return -3;
  }
  g_bTimerLockInit = TRUE;
  return 0;
}

void StopTimerThread() {
  if (g_pTimerThread) {
    // The thread waits for nothing but the timer and this event, so it ends
    // when told and can be waited for without a time-out.
    if (g_hTimerStop) g_hTimerStop->Set();
    if (g_pTimerThread->joinable()) g_pTimerThread->join();
    g_pTimerThread.reset();
  }
  if (g_hMeasTimer) {
    g_hMeasTimer->Cancel();
    g_hMeasTimer.reset();
  }
  g_hTimerStop.reset();
  g_bTimerLockInit = FALSE;
}

BOOL IsTimerThreadRunning() { return g_pTimerThread ? TRUE : FALSE; }

DWORD GetTimerTicks() { return g_nTimerTicks; }

void SetTimerTickHandler(std::function<void(DWORD)> handler) {
  std::lock_guard<std::recursive_mutex> lock(g_csTimer);
  g_fnTickHandler = std::move(handler);
}

namespace {

// A thread still running at program end would abort the program when its
// object is destroyed; defined last, so that it goes first.
struct CTimerThreadGuard {
  ~CTimerThreadGuard() { StopTimerThread(); }
} g_timerThreadGuard;

}  // namespace
