#pragma once
// The real program in a process of its own, and the desktop tool that finds
// its windows and types into them (xdotool), as a user would.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/wait_until.h"

// Runs a command to its end; its standard output, or nullopt when it did
// not end with 0.
std::optional<std::string> RunCommand(const std::vector<std::string>& argv);

// xdotool with these arguments; its output, or nullopt on failure.
std::optional<std::string> Xdo(const std::vector<std::string>& args);

// A window's geometry.
struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
std::optional<WindowBox> GeometryOf(const std::string& window);

// The program's command line as ProgramRun takes it. With
// KELVIX_PROGRAM_PRELOAD set (shared libraries as LD_PRELOAD lists them, the
// slowing libraries of tests/slowdown, say), the program alone runs with
// them: it starts through env, which sets LD_PRELOAD and becomes the program
// in the same process. The test program and the tools it starts keep their
// speed.
std::vector<std::string> WithProgramPreload(const std::vector<std::string>& argv);

class ProgramRun {
 public:
  // Starts the program with args, XDG_CONFIG_HOME set and its output into
  // outputFile; with ownLockFile, its single-instance lock is that file
  // (private_lock.h); with a file-size limit in bytes (ulimit -f) when one is
  // given.
  ProgramRun(const std::vector<std::string>& args, const std::string& configHome, const std::string& outputFile,
             const std::string& ownLockFile = "", long fileSizeLimit = -1);
  // A program still running is killed.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t pid() const { return pid_; }

  // The first visible window of the program whose name matches the regular
  // expression; "" when none shows within the time-out.
  std::string WaitForWindow(const std::string& nameRegex) const;
  // Waits until a pop-up (a menu, a drop-down list) of the program shows:
  // that window, or "" on the time-out.
  std::string WaitForPopup() const;
  bool WaitForNoPopup() const;

  // Sends the signal and waits for the end: the wait status, or nullopt
  // when the program did not end within the time-out (it is then killed).
  std::optional<int> EndWith(int signal);

 private:
  std::vector<std::string> Popups() const;

  pid_t pid_ = -1;
};

// Gives the window the keyboard, then types or presses keys.
bool TypeInto(const std::string& window, const std::string& text);
bool KeysInto(const std::string& window, const std::vector<std::string>& keys);
// Keys to whatever has the keyboard (a pop-up that holds it).
bool Keys(const std::vector<std::string>& keys);
// A click at a point of the window; the pointer first leaves it, so that a
// button sees the pointer come in.
bool ClickAt(const std::string& window, int x, int y);

// Calls cond, which looks at the display or the program's files, until it
// holds; false when it does not within the time-out.
inline bool WaitToSee(const std::function<bool()>& cond) {
  return WaitUntil(cond, kHangBound, std::chrono::milliseconds(50));
}
