#include "settings/proginifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/ini.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"

namespace {

// Fixed text fields keep size - 1 characters and are NUL-filled behind them.
void CopyText(char* dst, size_t size, LPCSTR src) {
  size_t n = strnlen(src, size - 1);
  std::memmove(dst, src, n);  // the source may be the field itself
  std::memset(dst + n, 0, size - n);
}

// Creates a new empty file beside path with a name no other file has; the
// name, or "" when the folder takes no new file.
std::string CreateTempBeside(LPCSTR path) {
  static unsigned s_counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(path) + "." + std::to_string(::getpid()) + "-" + std::to_string(s_counter++) + ".tmp";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The new file keeps the access rights of the one it replaces.
      struct stat st;
      if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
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
  if (path != nullptr) CopyText(m_szUserPath, sizeof m_szUserPath, path);
}

void CProgIniFile::SetBaseName(LPCSTR name) {
  if (name != nullptr) CopyText(m_szBaseName, sizeof m_szBaseName, name);
}

void CProgIniFile::SetConfigFile(LPCSTR path) {
  if (path != nullptr) CopyText(m_szConfigFile, sizeof m_szConfigFile, path);
}

void CProgIniFile::SetReportFile(LPCSTR path) {
  if (path != nullptr) CopyText(m_szReportFile, sizeof m_szReportFile, path);
}

void CProgIniFile::SetOptionsFile(LPCSTR path) {
  if (path != nullptr) CopyText(m_szOptionsFile, sizeof m_szOptionsFile, path);
}

void CProgIniFile::SetUserListFile(LPCSTR path) {
  if (path != nullptr) CopyText(m_szUserListFile, sizeof m_szUserListFile, path);
}

void CProgIniFile::BuildFileNames() {
  if (m_szUserPath[0] == '\0') return;
  BuildPath(m_szUserPath, m_szBaseName, "LOG", m_szReportFile, sizeof m_szReportFile);
  BuildPath(m_szUserPath, m_szBaseName, "OPT", m_szOptionsFile, sizeof m_szOptionsFile);
  BuildPath(m_szUserPath, m_szBaseName, "STP", m_szConfigFile, sizeof m_szConfigFile);
  BuildPath(m_szUserPath, m_szBaseName, "USR", m_szUserListFile, sizeof m_szUserListFile);
}

int CProgIniFile::CheckFile(LPCSTR path) {
  if (path == nullptr || path[0] == '\0') return REPORT(-1, "Path Not Set");
  if (!FileExists(path)) return REPORT(-1, "File Not Found");
  return 1;
}

int CProgIniFile::LoadOptions(LPCSTR path) {
  if (path == nullptr) return REPORT(-1, "");
  if (!FileExists(path)) return REPORT(-2, "");
  CIniDocument doc;
  if (doc.Load(path) != CIniDocument::kLoaded) {
    return REPORT(-4, ("Optionsfile " + std::string(path) + " " + doc.GetFailureText()).c_str());
  }
  int result = 0;
  CGridColInfo* sets[] = {&m_colsUser, &m_colsResult, &m_colsSetup, &m_colsStart};
  for (CGridColInfo* set : sets) {
    const int rc = set->LoadFromIni(doc);
    if (rc < 0 && result == 0) result = rc;
  }
  return result;
}

// The sets are written into a new file beside the old one, which then takes
// its place in one step: a failed save (disk full, no rights) leaves the old
// file whole instead of none or half of one.
int CProgIniFile::SaveOptions(LPCSTR path) {
  if (path == nullptr || path[0] == '\0') return REPORT(-1, "Path Not Set");

  // A link stays a link: the file it names is replaced.
  std::string target = path;
  struct stat st;
  if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path, nullptr)) {
      target = real;
      std::free(real);
    }
  }
  // A file that may not be written (read-only) is not replaced either, as it
  // could not be deleted.
  if (::stat(target.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
                                          ::access(target.c_str(), W_OK) != 0)) {
    REPORT(S_ISREG(st.st_mode) ? EACCES : EISDIR, "Fehler bei Options File L\xF6schen");
    return -1;
  }
  path = target.c_str();

  std::string temp = CreateTempBeside(path);
  if (temp.empty()) return REPORT(-1, "Fehler bei Options File Schreiben");

  CGridColInfo* sets[] = {&m_colsUser, &m_colsResult, &m_colsSetup, &m_colsStart};
  for (CGridColInfo* set : sets) {
    // A set without a name (-3) has no section; anything else is a failed write.
    int rc = set->SaveToIni(temp.c_str());
    if (rc != 0 && rc != -3) {
      ::unlink(temp.c_str());
      REPORT(-1, "Fehler bei Options File Schreiben");
      return -1;
    }
  }

  // On disk before it replaces the old file, so that a crash cannot leave an
  // empty file in its place.
  int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && (::fsync(fd) == 0 || errno == EINVAL);
  if (fd >= 0) ::close(fd);
  if (!synced) {
    ::unlink(temp.c_str());
    REPORT(-1, "Fehler bei Options File Schreiben");
    return -1;
  }
  if (std::rename(temp.c_str(), path) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    REPORT(err, "Fehler bei Options File L\xF6schen");
    return -1;
  }
  return 1;
}
