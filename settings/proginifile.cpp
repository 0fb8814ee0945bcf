#include "settings/proginifile.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/fspath.h"
#include "platform/syserror.h"
#include "platform/ini.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

namespace {

// "<pid>-<n>" at the start of text: the pid, and in *used the length of
// that part; 0 when text does not start so.
long LeadingPidCounter(std::string_view text, std::size_t* used) {
  auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = 0;
  long pid = 0;
  while (i < 9 && digit(i)) pid = pid * 10 + (text[i++] - '0');
  if (i == 0 || i >= text.size() || text[i] != '-') return 0;
  const std::size_t counter = ++i;
  while (digit(i)) ++i;
  if (i == counter) return 0;
  *used = i;
  return pid;
}

// Removes what a save of an earlier build, which wrote the sets into
// "<name>.<pid>-<n>.tmp" key by key, left beside the file when it was killed:
// that file and the temporary files of its key writes
// ("<name>.<pid>-<n>.tmp.~<pid>-<n>"), of writers that no longer run.
// target is the file's path on disk, where the names are compared.
void RemoveEarlierStaleTemps(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string base = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= base.size() || name.substr(0, base.size()) != base) continue;
    const std::string_view rest = name.substr(base.size());
    std::size_t used = 0;
    const long pid = LeadingPidCounter(rest, &used);
    std::string_view tail = rest.substr(used);
    if (pid <= 0 || tail.substr(0, 4) != ".tmp") continue;
    tail.remove_prefix(4);
    if (!tail.empty()) {
      std::size_t nestedUsed = 0;
      if (tail.substr(0, 2) != ".~" || LeadingPidCounter(tail.substr(2), &nestedUsed) <= 0 ||
          nestedUsed != tail.size() - 2) {
        continue;
      }
    }
    if (pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.emplace_back(name);
  }
  ::closedir(d);
  for (const std::string& name : stale) ::unlink((dir + "/" + name).c_str());
}

// "Optionsfile <path> <cause>": the path and why it failed, for report lines.
std::string FileText(LPCSTR path, const std::string& cause) {
  return "Optionsfile " + std::string(path) + " " + cause;
}

// Why a path that the file test does not find is missing, as it follows a
// file name.
std::string MissingCause(LPCSTR path) {
  struct stat st;
  if (::stat(ToSystemPath(path).c_str(), &st) == 0) return "nicht gefunden";  // a name the file test takes for no file
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return "nicht gefunden";
    case EACCES:
    case EPERM:
      return "nicht lesbar (keine Berechtigung)";
    default:
      return "nicht lesbar (" + SystemErrorText(errno) + ")";
  }
}

}  // namespace

CProgIniFile::CProgIniFile()
    : m_szUserPath{}, m_szReportFile{}, m_szConfigFile{}, m_szOptionsFile{}, m_szUserListFile{}, m_szBaseName{},
      m_bAdmin(0), m_nAdminSince(0) {
  SetDefaults();
}

void CProgIniFile::SetDefaults() { m_bAdmin = 0; }

// Measured on the monotonic clock, so that setting the calendar clock neither
// lengthens nor ends the right.
BYTE CProgIniFile::IsAdmin() const {
  return m_bAdmin != 0 && platform::MonotonicMs() - m_nAdminSince < kAdminDurationMs ? 1 : 0;
}

void CProgIniFile::SetAdmin(BOOL admin) {
  m_bAdmin = admin ? 1 : 0;
  if (m_bAdmin) m_nAdminSince = platform::MonotonicMs();
}

void CProgIniFile::SetUserPath(LPCSTR path) {
  if (path != nullptr) CopyFixedField(m_szUserPath, sizeof m_szUserPath, path);
}

void CProgIniFile::SetBaseName(LPCSTR name) {
  if (name != nullptr) CopyFixedField(m_szBaseName, sizeof m_szBaseName, name);
}

void CProgIniFile::SetConfigFile(LPCSTR path) {
  if (path != nullptr) CopyFixedField(m_szConfigFile, sizeof m_szConfigFile, path);
}

void CProgIniFile::SetReportFile(LPCSTR path) {
  if (path != nullptr) CopyFixedField(m_szReportFile, sizeof m_szReportFile, path);
}

void CProgIniFile::SetOptionsFile(LPCSTR path) {
  if (path != nullptr) CopyFixedField(m_szOptionsFile, sizeof m_szOptionsFile, path);
}

void CProgIniFile::SetUserListFile(LPCSTR path) {
  if (path != nullptr) CopyFixedField(m_szUserListFile, sizeof m_szUserListFile, path);
}

void CProgIniFile::BuildFileNames() {
  if (m_szUserPath[0] == '\0') return;
  BuildPath(m_szUserPath, m_szBaseName, "LOG", m_szReportFile, sizeof m_szReportFile);
  BuildPath(m_szUserPath, m_szBaseName, "OPT", m_szOptionsFile, sizeof m_szOptionsFile);
  BuildPath(m_szUserPath, m_szBaseName, "STP", m_szConfigFile, sizeof m_szConfigFile);
  BuildPath(m_szUserPath, m_szBaseName, "USR", m_szUserListFile, sizeof m_szUserListFile);
}

// The cause of a failure is left as the log's collected text, where the
// start takes it for its message.
int CProgIniFile::CheckFile(LPCSTR path) {
  if (path == nullptr || path[0] == '\0') {
    g_LogFile.ClearText();
    g_LogFile.AppendText("Pfad nicht gesetzt");
    return REPORT(-1, "Path Not Set");
  }
  if (!FileExists(path)) {
    g_LogFile.ClearText();
    g_LogFile.AppendText(MissingCause(path).c_str());
    return REPORT(-1, "File Not Found");
  }
  return 1;
}

int CProgIniFile::LoadOptions(LPCSTR path) {
  if (path == nullptr) return REPORT(-1, "Path Not Set");
  if (!FileExists(path)) return REPORT(-2, FileText(path, MissingCause(path)).c_str());
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(path);
  if (loaded == CIniDocument::kNoAccess || loaded == CIniDocument::kReadError) {
    m_strUnreadFile = path;
    m_strUnreadCause = doc.GetFailureText();
  } else if (m_strUnreadFile == path) {
    m_strUnreadFile.clear();
  }
  if (loaded != CIniDocument::kLoaded) return REPORT(-4, FileText(path, doc.GetFailureText()).c_str());
  int result = 0;
  CGridColInfo* sets[] = {&m_colsUser, &m_colsResult, &m_colsSetup, &m_colsStart};
  for (CGridColInfo* set : sets) {
    const int rc = set->LoadFromIni(doc);
    if (rc < 0 && result == 0) result = rc;
  }
  return result;
}

// The sets are written into one text in memory, which then replaces the
// file in one step: written beside it, flushed and renamed once. A failed
// save (disk full, no rights) leaves the old file whole instead of none or
// half of one; what the file held besides the four sets is dropped.
int CProgIniFile::SaveOptions(LPCSTR path) {
  m_strSaveFailure.clear();
  if (path == nullptr || path[0] == '\0') {
    m_strSaveFailure = "Pfad nicht gesetzt";
    return REPORT(-1, "Path Not Set");
  }
  // Defaults written over a file that could not be read would lose the
  // user's sets for good; kept, it gives them back once it can be read.
  // A file read but partly damaged is rewritten: what did not parse could
  // not be given back either.
  if (!m_strUnreadFile.empty() && m_strUnreadFile == path && FileExists(path)) {
    m_strSaveFailure = m_strUnreadCause;
    REPORT(kKeptUnread, ("Einstellungen der Tabellen nicht gespeichert - " +
                         FileText(path, "war beim Start " + m_strUnreadCause + " und bleibt unver\xE4ndert"))
                            .c_str());
    return kKeptUnread;
  }

  // A link stays a link: the file it names is replaced, and that file is
  // the one checked and whose leftovers are removed here.
  std::string onDisk = ToSystemPath(path);
  struct stat st;
  if (::lstat(onDisk.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(onDisk.c_str(), nullptr)) {
      onDisk = real;
      std::free(real);
    }
  }
  // A file that may not be written (read-only) is not replaced either, as it
  // could not be deleted.
  if (::stat(onDisk.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
                                          ::access(onDisk.c_str(), W_OK) != 0)) {
    m_strSaveFailure = S_ISDIR(st.st_mode)   ? "ist ein Ordner"
                       : S_ISREG(st.st_mode) ? "ist schreibgesch\xFCtzt"
                                             : "ist keine normale Datei";
    REPORT(S_ISREG(st.st_mode) ? EACCES : EISDIR, "Fehler bei Options File L\xF6schen");
    return -1;
  }

  CIniDocument doc;
  CGridColInfo* sets[] = {&m_colsUser, &m_colsResult, &m_colsSetup, &m_colsStart};
  for (CGridColInfo* set : sets) {
    // A set without a name (-3) has no section; a refused line fails the save.
    const int rc = set->SaveToIni(doc);
    if (rc != 0 && rc != -3) {
      m_strSaveFailure = "nicht geschrieben";
      REPORT(-1, ("Fehler bei Options File Schreiben - " + FileText(path, m_strSaveFailure)).c_str());
      return -1;
    }
  }
  RemoveEarlierStaleTemps(onDisk);
  if (!doc.Save(path)) {
    m_strSaveFailure = doc.GetSaveFailureText();
    REPORT(-1, ("Fehler bei Options File Schreiben - " + FileText(path, m_strSaveFailure)).c_str());
    return -1;
  }
  return 1;
}
