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

#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kMsgNotEnded[] = "Timer Thread nach %u ms nicht beendet";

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

// Index of the first signalled object; when both are, the stop event (the
// second) wins, so that a tick that takes longer than the period cannot keep
// the stop waiting for ever. -1 when an object is missing. Waits without
// time-out.
int WaitForFirst(const std::array<CWaitObject*, 2>& ah) {
  for (CWaitObject* p : ah)
    if (p == nullptr) return -1;
  std::unique_lock<std::mutex> lock(g_mtxWait);
  for (;;) {
    const Clock::time_point now = Clock::now();
    for (int i = 1; i >= 0; i--)
      if (ah[i]->TakeSignal(now)) return i;
    const Clock::time_point due = std::min(ah[0]->NextDue(), ah[1]->NextDue());
    if (due == Clock::time_point::max())
      g_cvWait.wait(lock);
    else
      g_cvWait.wait_until(lock, due);
  }
}

// The thread shares its wait objects and its end with the stop, so that a
// thread that outlives the stop's wait still has them.
struct CTimerThreadState {
  std::shared_ptr<CWaitTimer> pTimer;
  std::shared_ptr<CStopEvent> pStop;
  std::mutex mtx;
  std::condition_variable cv;
  bool bEnded = false;
};

std::shared_ptr<CWaitTimer> g_hMeasTimer;
std::shared_ptr<CStopEvent> g_hTimerStop;
std::unique_ptr<std::thread> g_pTimerThread;
std::shared_ptr<CTimerThreadState> g_pTimerState;
std::atomic<DWORD> g_nTimerTicks{0};
// Recursive, like the critical section it stands for.
std::recursive_mutex g_csTimer;
BOOL g_bTimerLockInit = FALSE;
std::function<void(DWORD)> g_fnTickHandler;  // guarded by g_csTimer

UINT TimerThreadProc(std::shared_ptr<CTimerThreadState> pState, DWORD nPeriodMs) {
  CWaitTimer* pTimer = pState->pTimer.get();
  const std::array<CWaitObject*, 2> ah = {pTimer, pState->pStop.get()};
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
  {
    std::lock_guard<std::mutex> lock(pState->mtx);
    pState->bEnded = true;
  }
  pState->cv.notify_all();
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
    g_pTimerState = std::make_shared<CTimerThreadState>();
    g_pTimerState->pTimer = g_hMeasTimer;
    g_pTimerState->pStop = g_hTimerStop;
    g_pTimerThread = std::make_unique<std::thread>(TimerThreadProc, g_pTimerState, nPeriodMs);
  } catch (const std::exception&) {
    g_pTimerThread.reset();
    g_pTimerState.reset();
    g_hMeasTimer.reset();
    g_hTimerStop.reset();
    return -3;
  }
  g_bTimerLockInit = TRUE;
  return 0;
}

void StopTimerThread(DWORD nWaitMs) {
  if (g_pTimerThread) {
    if (g_hTimerStop) g_hTimerStop->Set();
    const std::shared_ptr<CTimerThreadState> pState = g_pTimerState;
    bool bEnded;
    {
      std::unique_lock<std::mutex> lock(pState->mtx);
      bEnded = pState->cv.wait_for(lock, std::chrono::milliseconds(nWaitMs), [&] { return pState->bEnded; });
    }
    if (bEnded) {
      g_pTimerThread->join();
    } else {
      // Still inside its handler: it ends by itself once the handler returns,
      // since the stop is already signalled. It keeps its own wait objects.
      g_pTimerThread->detach();
      REPORT(-3, StrFormat(kMsgNotEnded, static_cast<unsigned>(nWaitMs)).c_str());
    }
    g_pTimerThread.reset();
    g_pTimerState.reset();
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
