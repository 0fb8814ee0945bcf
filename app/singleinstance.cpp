#include "app/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Opens the lock file without creating it over another user's file: in a
// shared folder with the sticky bit the system refuses to create over a
// file that someone else owns, but opening it for reading is allowed.
int OpenLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0444);
    if (fd >= 0) {
      // Readable for every user whatever the umask, so that their starts see the lock.
      ::fchmod(fd, 0444);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

CSingleInstanceGuard::CSingleInstanceGuard(LPCSTR name, LPCSTR folder) {
  const std::string dir = folder != nullptr && *folder != '\0' ? folder : kSharedLockFolder;
  m_fd = OpenLockFile(dir + "/" + LockFileName(name));
  // A lock that cannot be taken at all counts as no other instance.
  if (m_fd < 0) return;
  // The lock belongs to this open file and ends with the process, so a
  // program that crashed leaves no stale lock behind.
  if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) m_dwLastError = ERROR_ALREADY_EXISTS;
}

CSingleInstanceGuard::~CSingleInstanceGuard() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string CSingleInstanceGuard::LockFileName(LPCSTR name) {
  std::string out;
  for (const char* p = name != nullptr ? name : ""; *p != '\0'; ++p) {
    if (*p == '{' || *p == '}') continue;
    out += (*p == '\\' || *p == '/') ? '-' : *p;
  }
  return out;
}
