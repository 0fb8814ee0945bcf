// A viewer start that fails for want of memory is a failed start: its text is
// reported and the result is not the 0 of success. A started program that
// gets no thread to wait for it is reaped all the same.

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"

namespace {

#ifdef __NR_fork
constexpr unsigned kForkCall = __NR_fork;
constexpr unsigned kVforkCall = __NR_vfork;
#else
constexpr unsigned kForkCall = __NR_clone;  // no separate calls on this machine
constexpr unsigned kVforkCall = __NR_clone;
#endif

// From here on every new process of this one fails with err, as when the
// system is out of memory. Only for a child process of the test.
bool FailNewProcesses(int err) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kForkCall, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kVforkCall, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// From here on no new thread can be made (EAGAIN), while new processes still
// start: clone3 is refused as unknown, so that the C library falls back to
// clone, whose flags tell a thread. Only for a child process of the test.
bool FailNewThreads() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 2, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(ENOSYS) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(EAGAIN) & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(ViewerStart, ProgramWithoutItsWaitingThreadIsReapedLater) {
  const std::string result = RunInChild([] {
    if (!FailNewThreads()) return std::string("no filter");
    const UINT started = ExecCommand(std::vector<std::string>{"/bin/true"});
    const size_t pending = PendingViewerCount();
    const bool collected = WaitUntil([] {
      CollectViewerEnds();
      return PendingViewerCount() == 0;
    });
    // This process started nothing else: a zombie left would be found here.
    const bool noChild = waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
    return std::to_string(started) + " " + std::to_string(pending) + " " + std::to_string(collected) + " " +
           std::to_string(noChild);
  });
  EXPECT_EQ(result, "0 1 1 1");
}

TEST(ViewerStart, OutOfMemoryIsAFailedStart) {
  for (int err : {ENOMEM, EAGAIN}) {
    SCOPED_TRACE(err);
    TempDir dir;
    const std::string log = dir.file("KELVIX.LOG");
    const std::string result = RunInChild([&] {
      // As at the program's start, whatever the tests before left in it.
      g_LogFile = CLogFile();
      g_LogFile.SetFileName(log.c_str());
      SetTextViewer("/bin/true");
      if (!FailNewProcesses(err)) return std::string("no filter");
      const UINT started = ExecCommand(std::vector<std::string>{"/bin/true", "x"});
      const int opened = OpenInNotepad("/tmp/a.log");
      return std::to_string(started) + " " + std::to_string(opened) + " " + std::to_string(g_LogFile.GetErrorCount());
    });
    // 8 (ERROR_NOT_ENOUGH_MEMORY) for the start, -2 for the viewer, one error.
    EXPECT_EQ(result, "8 -2 1");
    const std::string content = ReadFileBytes(log);
    EXPECT_EQ(content.rfind("Fehler (0) bei WinExec, System ist Out of memory! Call: /bin/true x Zeit: ", 0), 0u)
        << content;
    EXPECT_NE(content.find("\r\nFehler (0) bei WinExec, System ist Out of memory! Call: /bin/true /tmp/a.log \r\n"
                           "Datei </tmp/a.log> nicht angezeigt: Anzeigeprogramm </bin/true> nicht gestartet (-2) - "
                           "Datei: filetools (Zeile "),
              std::string::npos)
        << content;
  }
}

}  // namespace
