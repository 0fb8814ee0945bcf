#include "private_lock.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "app/singleinstance.h"

namespace {

bool WriteAll(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// The bind needs a file at the shared path; the program would make the same
// one at its first start: read-only for everyone, never over someone else's.
bool EnsureSharedFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0444);
  if (fd < 0) return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  ::fchmod(fd, 0444);
  ::close(fd);
  return true;
}

}  // namespace

std::string SharedLockFile() {
  return std::string(kSharedLockFolder) + "/" + CSingleInstanceGuard::LockFileName(kSingleInstanceName);
}

PrivateLockEntry::PrivateLockEntry(const std::string& ownLockFile)
    : own_(ownLockFile),
      shared_(SharedLockFile()),
      uidMap_(std::to_string(::getuid()) + " " + std::to_string(::getuid()) + " 1"),
      gidMap_(std::to_string(::getgid()) + " " + std::to_string(::getgid()) + " 1") {}

bool PrivateLockEntry::Enter() const {
  if (::unshare(CLONE_NEWNS) != 0) {
    // Without the right to mount: a user namespace gives it, mapped to the same user.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!WriteAll("/proc/self/setgroups", "deny") || !WriteAll("/proc/self/uid_map", uidMap_) ||
        !WriteAll("/proc/self/gid_map", gidMap_)) {
      return false;
    }
  }
  // Nothing mounted here may reach the rest of the machine.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return ::mount(own_.c_str(), shared_.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool PrivateLockAvailable(const std::string& ownLockFile) {
  struct stat own {};
  if (::stat(ownLockFile.c_str(), &own) != 0 || !EnsureSharedFile(SharedLockFile())) return false;
  const PrivateLockEntry entry(ownLockFile);
  const std::string shared = SharedLockFile();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    struct stat seen {};
    const bool ok = entry.Enter() && ::stat(shared.c_str(), &seen) == 0 && seen.st_ino == own.st_ino &&
                    seen.st_dev == own.st_dev;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
