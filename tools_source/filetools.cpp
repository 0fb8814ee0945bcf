#include "tools_source/filetools.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/fspath.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

extern char** environ;

char g_szDrive[4] = "";
char g_szDir[256] = "";
char g_szFname[256] = "";
char g_szExt[256] = "";
std::string g_strProgDir;

namespace {

std::string g_strTextViewer;  // set by SetTextViewer; empty: the default

struct PathParts {
  std::string drive;  // always empty here; kept for the program's path parts
  std::string dir;
  std::string fname;
  std::string ext;
};

// Splits like the runtime's path splitting: the folder up to and including the
// last separator, then the name, then the extension from the last dot on.
PathParts Split(const std::string& path) {
  PathParts parts;
  std::string rest = path;
  const size_t slash = rest.find_last_of('/');
  if (slash != std::string::npos) {
    parts.dir = rest.substr(0, slash + 1);
    rest.erase(0, slash + 1);
  }
  const size_t dot = rest.find_last_of('.');
  if (dot != std::string::npos) {
    parts.ext = rest.substr(dot);
    rest.erase(dot);
  }
  parts.fname = rest;
  return parts;
}

// Puts a path together like the runtime's path building.
std::string Make(const std::string& drive, const std::string& dir, const std::string& fname, const std::string& ext) {
  std::string out = drive + dir;
  if (!dir.empty() && dir.back() != '/') out += '/';
  out += fname;
  if (!ext.empty()) {
    if (ext[0] != '.') out += '.';
    out += ext;
  }
  return out;
}

// "*" any run of characters, "?" any one character; everything else literal.
bool WildMatch(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// The directory search: finds the entry that path names, or with "*" or "?"
// in its last part (unless literal) the first entry that matches. A path that
// ends in a separator finds nothing.
bool FindFirst(LPCSTR path, struct stat* found, bool literal = false) {
  if (path == nullptr || *path == '\0') return false;
  const std::string full(path);
  if (full.back() == '/') return false;
  const size_t slash = full.find_last_of('/');
  const std::string last = slash == std::string::npos ? full : full.substr(slash + 1);
  struct stat st {};
  if (literal || last.find_first_of("*?") == std::string::npos) {
    if (stat(ToSystemPath(full).c_str(), &st) != 0) return false;
    if (found != nullptr) *found = st;
    return true;
  }
  const std::string dir = slash == std::string::npos ? std::string() : ToSystemPath(full.substr(0, slash + 1));
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  bool ok = false;
  std::string name;
  while (const dirent* entry = readdir(d)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // A name without a form in memory could never be opened by the program.
    if (!FromSystemPath(entry->d_name, &name) || !WildMatch(last.c_str(), name.c_str())) continue;
    if (stat((dir + entry->d_name).c_str(), &st) != 0) continue;
    if (found != nullptr) *found = st;
    ok = true;
    break;
  }
  closedir(d);
  return ok;
}

// Win32-like start result of a failed start.
UINT StartResultOf(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
    case EAGAIN:
      return 0;
    case ENOEXEC:
      return 11;
    default:
      return 1;
  }
}

// A started program that no thread waits for: a viewer, whose end the window
// asks for, or one whose reaper could not be made. Only these pids are ever
// waited for here, so another part's children are left to it.
struct Watched {
  pid_t pid = 0;
  std::string file;    // the file shown; empty for a program that is only reaped
  std::string viewer;
};

std::mutex g_watchedMutex;
std::vector<Watched> g_watched;

void Watch(Watched watched) {
  const std::lock_guard<std::mutex> lock(g_watchedMutex);
  g_watched.push_back(std::move(watched));
}

// Starts the program without a shell and without waiting for it; 0 and its
// pid, or the errno of the failed start. The arguments go in the system's
// form: a path among them names the file on disk.
int Spawn(const std::vector<std::string>& argv, pid_t* started) {
  if (argv.empty() || argv[0].empty()) return ENOENT;
  std::vector<std::string> system;
  system.reserve(argv.size());
  for (const std::string& a : argv) system.push_back(ToSystemPath(a));
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : system) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return ENOMEM;
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);  // a Ctrl-C for the program leaves the viewer alone
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = 0;
  const int err = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return err;
  *started = pid;
  return 0;
}

// A thread waits for the program, so that the caller never does; without
// one, the next CollectViewerEnds reaps it.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    Watch({pid, "", ""});
  }
}

// Starts argv; a started program's pid goes to *started, or, without
// started, to a reaper of its own.
UINT Exec(const std::vector<std::string>& argv, const std::string& cmdLine, pid_t* started = nullptr) {
  pid_t pid = 0;
  const int err = Spawn(argv, &pid);
  if (err == 0) {
    if (started != nullptr) {
      *started = pid;
    } else {
      ReapInBackground(pid);
    }
    return 0;
  }
  const UINT result = StartResultOf(err);
  const char* fmt;
  switch (result) {
    case 0:
      fmt = "Fehler (%d) bei WinExec, System ist Out of memory! Call: %s";
      break;
    case 2:
      fmt = "Fehler (%d) bei WinExec, File not found! Call: %s";
      break;
    case 3:
      fmt = "Fehler (%d) bei WinExec, Path not found! Call: %s";
      break;
    case 11:
      fmt = "Fehler (%d) bei WinExec, File is invalid! Call: %s";
      break;
    default:
      fmt = "Fehler (%d) bei WinExec! Call: %s";
      break;
  }
  const int n = std::snprintf(nullptr, 0, fmt, static_cast<int>(result), cmdLine.c_str());
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), fmt, static_cast<int>(result), cmdLine.c_str());
  text.resize(text.size() - 1);
  g_LogFile.Report(0, text.c_str(), 0, nullptr, FALSE, FALSE);
  // 0 is success here, so running out of memory comes back as ERROR_NOT_ENOUGH_MEMORY.
  return result == 0 ? 8 : result;
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%.2d", v);
  return buf;
}

// "_YYMMDD" with the local date, plus "_hhmm" when withTime.
std::string DateStamp(bool withTime) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::string s = "_" + TwoDigits(now.wYear % 100) + TwoDigits(now.wMonth) + TwoDigits(now.wDay);
  if (withTime) s += "_" + TwoDigits(now.wHour) + TwoDigits(now.wMinute);
  return s;
}

}  // namespace

BOOL FileExists(LPCSTR path) { return FindFirst(path, nullptr) ? TRUE : FALSE; }

BOOL PathExists(LPCSTR path) { return FindFirst(path, nullptr, true) ? TRUE : FALSE; }

DWORD GetFileSizeByName(LPCSTR path) {
  struct stat st {};
  if (!FindFirst(path, &st)) return 0xFFFFFFFF;
  if (S_ISDIR(st.st_mode)) return 0;  // a folder has no size of its own
  return static_cast<DWORD>(static_cast<unsigned long long>(st.st_size) & 0xFFFFFFFFULL);
}

int GetFileSizeByHandle(int fd, DWORD* size) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    if (size != nullptr) *size = static_cast<DWORD>(errno);
    return -2;
  }
  if (size == nullptr) return -2;
  *size = static_cast<DWORD>(static_cast<unsigned long long>(st.st_size) & 0xFFFFFFFFULL);
  return 0;
}

int MakeUniqueFileName(int mode, std::string& out, std::string dir, std::string name, std::string ext,
                       std::string fullName, int maxTries) {
  switch (mode) {
    case 0: {
      int n = 0;
      do {
        out = dir + name + DateStamp(true);
        if (n > 0) out += "_" + std::to_string(n);
        out += "." + ext;
        ++n;
      } while (FileExists(out.c_str()) && n < maxTries);
      if (FileExists(out.c_str())) {
        const std::string text =
            StrFormat("Kein freier Dateiname: <%s> existiert bereits (%d Namen versucht)", out.c_str(), n);
        out.clear();
        return REPORT(-1, text.c_str());
      }
      return 0;
    }
    case 1:
      out = dir + name + DateStamp(false) + "." + ext;
      return 0;
    case 2:
      out = fullName;
      return 0;
    default:
      return 0;
  }
}

void SetTextViewer(LPCSTR program) { g_strTextViewer = program != nullptr ? program : ""; }

std::string GetTextViewer() {
  if (!g_strTextViewer.empty()) return g_strTextViewer;
  const char* env = std::getenv("KELVIX_TEXT_VIEWER");
  if (env != nullptr && *env != '\0') {
    std::string viewer;
    FromSystemPath(env, &viewer);  // a name that cannot be kept is not found and named with "?"
    return viewer;
  }
  return "xdg-open";
}

int OpenInNotepad(LPCSTR path) {
  if (path == nullptr || *path == '\0') return REPORT(-1, "Keine Datei zum Anzeigen angegeben");
  std::string file(path);
  if (file[0] == '-') file = "./" + file;  // never read as an option of the viewer
  const std::string viewer = GetTextViewer();
  pid_t pid = 0;
  if (Exec({viewer, file}, viewer + " " + file, &pid) == 0) {
    Watch({pid, path, viewer});
    return 0;
  }
  return REPORT(-2, StrFormat("Datei <%s> nicht angezeigt: Anzeigeprogramm <%s> nicht gestartet", path,
                              viewer.c_str()).c_str());
}

std::string ViewerEndText(const ViewerEnd& end) {
  if (end.signal != 0) return StrFormat("durch Signal %d beendet", end.signal);
  return StrFormat("mit Exit-Status %d beendet", end.exitStatus);
}

std::vector<ViewerEnd> CollectViewerEnds() {
  std::vector<ViewerEnd> ends;
  {
    const std::lock_guard<std::mutex> lock(g_watchedMutex);
    for (auto it = g_watched.begin(); it != g_watched.end();) {
      int status = 0;
      pid_t got = 0;
      do {
        got = waitpid(it->pid, &status, WNOHANG);
      } while (got < 0 && errno == EINTR);
      if (got == 0) {
        ++it;  // still running
        continue;
      }
      // Anything else is its end; without a status (reaped elsewhere) it is not told.
      if (got == it->pid && !it->file.empty() && (WIFEXITED(status) || WIFSIGNALED(status))) {
        ViewerEnd end;
        end.pid = got;
        end.file = it->file;
        end.viewer = it->viewer;
        end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        ends.push_back(std::move(end));
      }
      it = g_watched.erase(it);
    }
  }
  for (const ViewerEnd& end : ends) {
    if (!end.Failed()) continue;
    REPORT(-3, StrFormat("Datei <%s> nicht angezeigt: Anzeigeprogramm <%s> %s", end.file.c_str(), end.viewer.c_str(),
                         ViewerEndText(end).c_str())
                   .c_str());
  }
  return ends;
}

size_t PendingViewerCount() {
  const std::lock_guard<std::mutex> lock(g_watchedMutex);
  return g_watched.size();
}

UINT ExecCommand(const std::vector<std::string>& argv) {
  std::string cmdLine;
  for (const std::string& a : argv) {
    if (!cmdLine.empty()) cmdLine += ' ';
    cmdLine += a;
  }
  return Exec(argv, cmdLine);
}

UINT ExecCommand(const std::string& cmd) {
  std::vector<std::string> argv;
  size_t pos = 0;
  while (pos < cmd.size()) {
    const size_t start = cmd.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    const size_t end = cmd.find_first_of(" \t", start);
    argv.push_back(cmd.substr(start, end == std::string::npos ? std::string::npos : end - start));
    pos = end == std::string::npos ? cmd.size() : end;
  }
  return Exec(argv, cmd);
}

void MakeProgPath(LPCSTR fname, LPCSTR ext, char* out) {
  if (fname == nullptr || ext == nullptr || out == nullptr) return;
  CopyFixedField(out, MAX_PATH, Make(g_szDrive, g_szDir, fname, ext).c_str());
}

void SplitProgPath(LPCSTR path) {
  if (path == nullptr) return;
  const PathParts parts = Split(path);
  CopyFixedField(g_szDrive, sizeof(g_szDrive), parts.drive.c_str());
  CopyFixedField(g_szDir, sizeof(g_szDir), parts.dir.c_str());
  CopyFixedField(g_szFname, sizeof(g_szFname), parts.fname.c_str());
  CopyFixedField(g_szExt, sizeof(g_szExt), parts.ext.c_str());
  g_strProgDir = std::string(g_szDrive) + g_szDir;
}

void AddBackslash(std::string& path) {
  // An empty text stays empty: "/" alone would name the root.
  if (!path.empty() && path.back() != '/') path += '/';
}

void AddBackslashBuf(char* buf, int size) {
  if (buf == nullptr || size <= 0) return;
  const size_t n = strnlen(buf, static_cast<size_t>(size));
  if (n == 0 || n + 2 > static_cast<size_t>(size) || buf[n - 1] == '/') return;
  buf[n] = '/';
  buf[n + 1] = '\0';
}

void BuildPath(LPCSTR dir, LPCSTR name, LPCSTR ext, char* out, int size) {
  if (dir == nullptr || name == nullptr || ext == nullptr || out == nullptr || *dir == '\0' || size < 1) return;
  std::string path(dir);
  AddBackslash(path);
  path += name;
  if (*ext != '\0') {
    path += '.';
    path += ext;
  }
  CopyFixedField(out, static_cast<size_t>(size), path.c_str());
}

int ChangeExt(LPCSTR path, LPCSTR ext, char* out) {
  if (path == nullptr || ext == nullptr || out == nullptr) return REPORT(-1, nullptr);
  const PathParts parts = Split(path);
  CopyFixedField(out, MAX_PATH, Make(parts.drive, parts.dir, parts.fname, ext).c_str());
  return 0;
}

void SplitPath(LPCSTR path, char* dirOut, char* nameOut) {
  const PathParts parts = Split(path != nullptr ? path : "");
  if (dirOut != nullptr) CopyFixedField(dirOut, MAX_PATH, (parts.drive + parts.dir).c_str());
  // A name without an extension keeps no trailing dot: it would name another file here.
  if (nameOut != nullptr) CopyFixedField(nameOut, MAX_PATH, (parts.fname + parts.ext).c_str());
}
