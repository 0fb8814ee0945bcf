#include "app/singleinstance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/shellrules.h"
#include "platform/clock.h"
#include "platform/fspath.h"
#include "tools_source/strtools.h"

namespace {

// Opens the lock file without creating it over another user's file: in a
// shared folder with the sticky bit the system refuses to create over a
// file that someone else owns, but opening it for reading is allowed. A
// symbolic link is never followed, and a pipe put there cannot hold the
// start.
int OpenLockFile(const std::string& path) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), kFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0444);
    if (fd >= 0) {
      // Readable for every user whatever the umask, so that their starts see the lock.
      ::fchmod(fd, 0444);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The lock that marks a closing instance, or the question for it.
struct flock ClosingMark(short type) {
  struct flock mark {};
  mark.l_type = type;
  mark.l_whence = SEEK_SET;
  mark.l_start = 0;
  mark.l_len = 1;
  return mark;
}

// How often a start looks whether the closing instance has ended.
constexpr std::chrono::milliseconds kClosingLookInterval{50};

std::string UserName(uid_t uid) {
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr) return found->pw_name;
  return std::to_string(uid);
}

}  // namespace

CSingleInstanceGuard::CSingleInstanceGuard(LPCSTR name, LPCSTR folder) {
  const std::string dir = folder != nullptr && *folder != '\0' ? folder : kSharedLockFolder;
  m_strLockFile = dir + "/" + LockFileName(name);
  m_fd = OpenLockFile(ToSystemPath(m_strLockFile));
  if (m_fd < 0) {
    Refuse(shelltext::kLockFileNotOpened);
    return;
  }
  struct stat st {};
  if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Refuse(shelltext::kLockFileNoFile);
    return;
  }
  if (TryLock()) return;
  if (errno == EWOULDBLOCK) {
    m_dwLastError = ERROR_ALREADY_EXISTS;
    return;
  }
  Refuse(shelltext::kLockFileNotLocked);
}

// The lock belongs to this open file and ends with the process, so a
// program that crashed leaves no stale lock behind. A closing instance keeps
// it and marks it with a lock of the other kind on the same file: a read
// lock on its first byte (it stays with its open file too; the file is
// opened for reading only, which such a lock needs).
bool CSingleInstanceGuard::TryLock() {
  if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
    m_dwLastError = 0;
    m_bOtherClosing = false;
    return true;
  }
  const int error = errno;
  struct flock mark = ClosingMark(F_WRLCK);
  m_bOtherClosing = ::fcntl(m_fd, F_OFD_GETLK, &mark) == 0 && mark.l_type != F_UNLCK;
  errno = error;
  return false;
}

void CSingleInstanceGuard::MarkClosing() {
  if (m_fd < 0 || m_dwLastError != 0) return;
  struct flock mark = ClosingMark(F_RDLCK);
  ::fcntl(m_fd, F_OFD_SETLK, &mark);
}

BOOL CSingleInstanceGuard::WaitForClosingInstance(std::chrono::milliseconds bound,
                                                  const std::function<bool()>& goOn) {
  // On the program's monotonic clock, as every time-out: a test can move it.
  const std::int64_t end = platform::MonotonicMs() + bound.count();
  while (m_bOtherClosing) {
    if (TryLock()) return TRUE;
    if (!m_bOtherClosing || platform::MonotonicMs() >= end || !goOn()) break;
    std::this_thread::sleep_for(kClosingLookInterval);
  }
  return HoldsLock();
}

CSingleInstanceGuard::~CSingleInstanceGuard() {
  if (m_fd >= 0) ::close(m_fd);
}

// A lock file that someone else put there or made unreadable would let a
// second instance run beside this one.
void CSingleInstanceGuard::Refuse(const char* problem) {
  m_dwLastError = ERROR_ACCESS_DENIED;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  struct stat st {};
  std::string detail;
  if (::lstat(ToSystemPath(m_strLockFile).c_str(), &st) != 0) {
    detail = StrFormat(shelltext::kLockFileNotCreated, m_strLockFile.c_str());
  } else if (S_ISLNK(st.st_mode)) {
    detail = StrFormat(shelltext::kLockFileIsLink, m_strLockFile.c_str(), UserName(st.st_uid).c_str());
  } else if (!S_ISREG(st.st_mode)) {
    detail = StrFormat(shelltext::kLockFileNoFile, m_strLockFile.c_str(), UserName(st.st_uid).c_str());
  } else {
    detail = StrFormat(problem, m_strLockFile.c_str(), UserName(st.st_uid).c_str());
  }
  m_strLockProblem = StrFormat(shelltext::kLockRefused, detail.c_str());
}

std::string CSingleInstanceGuard::LockFileName(LPCSTR name) {
  std::string out;
  for (const char* p = name != nullptr ? name : ""; *p != '\0'; ++p) {
    if (*p == '{' || *p == '}') continue;
    out += (*p == '\\' || *p == '/') ? '-' : *p;
  }
  return out;
}
