#pragma once
// The guard that lets one instance of the program run: a lock named after the
// program's system-wide mutex, on a file in a folder that every user shares,
// so that also a start by another user of the machine is refused. A run
// whose window is gone but which still closes its data files marks its lock
// so, and a start can wait for it.

#include <chrono>
#include <functional>
#include <string>

#include "platform/wintypes.h"

// The name of the program's lock.
inline constexpr const char* kSingleInstanceName = "Global\\{719967F0-DCC6-49b5-9C61-DE91175C3187}";
// Where the lock file lives.
inline constexpr const char* kSharedLockFolder = "/tmp";
// The last-error code of a lock that existed before.
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
// The last-error code of a lock that could not be taken.
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;

class CSingleInstanceGuard {
 public:
  // Takes the lock at once and keeps what it found in m_dwLastError.
  explicit CSingleInstanceGuard(LPCSTR name, LPCSTR folder = kSharedLockFolder);
  ~CSingleInstanceGuard();
  CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
  CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

  // TRUE exactly when another running instance held the lock.
  BOOL IsAnotherInstanceRunning() const { return m_dwLastError == ERROR_ALREADY_EXISTS ? TRUE : FALSE; }
  // TRUE when that instance is closing: its window is gone, and it only
  // waits a bounded while for its data files' last records before it ends.
  BOOL IsAnotherInstanceClosing() const { return m_bOtherClosing ? TRUE : FALSE; }
  // TRUE when this instance holds the lock. When neither this nor another
  // instance holds it, nothing would stop a second start, so the program
  // must not run.
  BOOL HoldsLock() const { return m_dwLastError == 0 ? TRUE : FALSE; }
  // Why the lock could not be taken, naming the lock file and its owner;
  // empty while the lock is held or another instance holds it.
  const std::string& GetLockProblem() const { return m_strLockProblem; }

  // This instance, holding the lock, is closing: a start from now on finds
  // it so. The mark ends with the lock.
  void MarkClosing();
  // Waits for the closing instance to end and takes the lock then: TRUE
  // once this instance holds it; FALSE after bound (on the program's
  // monotonic clock, platform/clock.h), when goOn (asked
  // between the looks) says no more, or when the lock went to an instance
  // that runs.
  BOOL WaitForClosingInstance(std::chrono::milliseconds bound, const std::function<bool()>& goOn);

  // The lock file's name made from the lock's name ("Global-719967F0-...").
  static std::string LockFileName(LPCSTR name);

  DWORD m_dwLastError = 0;

 private:
  void Refuse(const char* problem);
  // Takes the lock; false while another instance holds it (then
  // m_bOtherClosing tells whether that one is closing).
  bool TryLock();

  int m_fd = -1;  // the lock file, locked while this instance runs
  bool m_bOtherClosing = false;
  std::string m_strLockFile;
  std::string m_strLockProblem;
};

// The program's one guard, built before the application.
extern CSingleInstanceGuard g_SingleInstance;
