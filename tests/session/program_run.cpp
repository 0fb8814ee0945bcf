#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "private_lock.h"

namespace {

std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::optional<std::string> RunCommand(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  std::vector<char*> argv = ArgvOf(args);
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

std::optional<std::string> Xdo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv);
}

std::optional<WindowBox> GeometryOf(const std::string& window) {
  const auto out = Xdo({"getwindowgeometry", "--shell", window});
  if (!out) return std::nullopt;
  WindowBox box;
  for (const std::string& line : Lines(*out)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") box.x = value;
    if (key == "Y") box.y = value;
    if (key == "WIDTH") box.width = value;
    if (key == "HEIGHT") box.height = value;
  }
  return box;
}

std::vector<std::string> WithProgramPreload(const std::vector<std::string>& argv) {
  const char* preload = std::getenv("KELVIX_PROGRAM_PRELOAD");
  if (preload == nullptr || *preload == '\0' || argv.empty()) return argv;
  std::vector<std::string> run{"/usr/bin/env", std::string("LD_PRELOAD=") + preload};
  run.insert(run.end(), argv.begin(), argv.end());
  return run;
}

ProgramRun::ProgramRun(const std::vector<std::string>& args, const std::string& configHome,
                       const std::string& outputFile, const std::string& ownLockFile, long fileSizeLimit) {
  std::vector<char*> argv = ArgvOf(args);
  const PrivateLockEntry privateLock(ownLockFile);
  pid_ = ::fork();
  if (pid_ == 0) {
    if (fileSizeLimit >= 0) {
      // As the shell's ulimit leaves it: the signal at its default.
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_DFL);
    }
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
    if (!ownLockFile.empty() && !privateLock.Enter()) {
      constexpr char kRefused[] = "no mount namespace for the program's own lock\n";
      [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kRefused, sizeof kRefused - 1);
      ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

ProgramRun::~ProgramRun() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::string ProgramRun::WaitForWindow(const std::string& nameRegex) const {
  std::string found;
  WaitToSee([&] {
    const auto out = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid_), "--name", nameRegex});
    if (!out || Lines(*out).empty()) return false;
    found = Lines(*out).front();
    return true;
  });
  return found;
}

// GTK's pop-ups carry the program's name; a tiny one at -100,-100 is GTK's own.
std::vector<std::string> ProgramRun::Popups() const {
  std::vector<std::string> popups;
  const auto out = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid_), "--name", "^kelvix$"});
  if (!out) return popups;
  for (const std::string& w : Lines(*out)) {
    const auto box = GeometryOf(w);
    if (box && box->width > 10 && box->height > 10) popups.push_back(w);
  }
  return popups;
}

std::string ProgramRun::WaitForPopup() const {
  std::string found;
  WaitToSee([&] {
    const std::vector<std::string> popups = Popups();
    if (!popups.empty()) found = popups.front();
    return !found.empty();
  });
  return found;
}

bool ProgramRun::WaitForNoPopup() const {
  return WaitToSee([&] { return Popups().empty(); });
}

std::optional<int> ProgramRun::EndWith(int signal) {
  if (pid_ <= 0) return std::nullopt;
  ::kill(pid_, signal);
  int status = 0;
  const bool ended = WaitToSee([&] {
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    return r == pid_;
  });
  if (!ended) return std::nullopt;
  pid_ = -1;
  return status;
}

bool TypeInto(const std::string& window, const std::string& text) {
  return Xdo({"windowfocus", "--sync", window}) && Xdo({"type", "--delay", "20", text});
}

bool KeysInto(const std::string& window, const std::vector<std::string>& keys) {
  return Xdo({"windowfocus", "--sync", window}) && Keys(keys);
}

bool Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"key", "--delay", "50"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Xdo(args).has_value();
}

bool ClickAt(const std::string& window, int x, int y) {
  return Xdo({"mousemove", "--window", window, "--sync", "1", "1"}) &&
         Xdo({"mousemove", "--window", window, "--sync", std::to_string(x), std::to_string(y)}) &&
         Xdo({"click", "1"});
}
