#pragma once
// The program's single-instance lock, private to a test's run: the program
// starts in a mount namespace of its own in which the machine-wide lock
// file's path shows a file of the test. The program's own guard is the
// real one, so a run beside another instance of the program (the demo, a
// user's) is neither refused nor a threat to that instance's lock.

#include <string>

// Where the program looks for its lock.
std::string SharedLockFile();

// True when this system lets a child have a mount namespace of its own
// (as root, or as any user through a user namespace) in which ownLockFile
// shows at the shared lock file's path. ownLockFile must exist.
bool PrivateLockAvailable(const std::string& ownLockFile);

// In a forked child before exec: enters a mount namespace of its own and
// binds ownLockFile over the shared lock file. Only system calls, so that
// it is safe between fork and exec. False when the system refuses.
class PrivateLockEntry {
 public:
  explicit PrivateLockEntry(const std::string& ownLockFile);
  bool Enter() const;

 private:
  std::string own_;
  std::string shared_;
  std::string uidMap_;
  std::string gidMap_;
};
