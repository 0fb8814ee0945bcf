/*
 * Runs a test function in a forked child and passes its returned text back through a pipe. The
 * parent reads until end of file, reaps the child, and turns any abnormal end into "(child
 * failed)".
 */
#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr uid_t kNobody = 65534;
constexpr unsigned kTimeLimitSeconds = 30;

}  // namespace

std::string RunInChild(const std::function<std::string()>& fn, bool asOtherUser) {
  int fds[2];
  if (pipe(fds) != 0) return "(child failed)";
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return "(child failed)";
  }
  if (pid == 0) {
    close(fds[0]);
    if (asOtherUser && geteuid() == 0) {
      // Groups are dropped first, while still root; after setuid they could no longer be changed.
      // Exit status 2 makes the parent report failure.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    }
    // SIGALRM's default action kills the child, so WIFEXITED is false.
    alarm(kTimeLimitSeconds);
    const std::string result = fn();
    size_t done = 0;
    while (done < result.size()) {
      const ssize_t n = write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  // Closing the parent's write end lets read return 0 once the child exits.
  close(fds[1]);
  std::string result;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(child failed)";
  return result;
}

pid_t EndedProcessId() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  if (pid < 0) return -1;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return pid;
}
