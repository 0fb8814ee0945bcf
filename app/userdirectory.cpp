/*
 * Finishes a run that started without a user directory once a directory is chosen.
 * CurrentStartGaps reads what is missing from the report file, the user list and the measurement.
 * AcceptUserDirectory asks before a folder that cannot be written is accepted. ApplyUserDirectory
 * points the paths and the settings store at the folder, then closes each gap in turn.
 * CopyIntoNewFile creates the configuration file from the template, and CauseOf turns an errno
 * into the German cause that follows a file name in messages.
 */
#include "app/userdirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/settingsstore.h"
#include "app/startsteps.h"
#include "measure/qorn_meas.h"
#include "platform/fspath.h"
#include "platform/syserror.h"
#include "platform/msgbox.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/pathcheck.h"
#include "tools_source/strtools.h"

namespace {

constexpr const char* kTemplateCopyFailed =
    "Konfigurationsfile <%s> konnte nicht aus der Vorlage <%s> erstellt werden: %s";

// Only the not-found, already-exists and is-a-folder causes name what; permission and space causes
// don't. Any other error gets the system's text.
std::string CauseOf(int error, const char* what) {
  switch (error) {
    case ENOENT:
      return std::string(what) + " nicht gefunden";
    case EEXIST:
      return std::string(what) + " existiert bereits";
    case EACCES:
    case EPERM:
    case EROFS:
      return "keine Berechtigung";
    case ENOSPC:
    case EDQUOT:
      return "kein Platz auf dem Datentr\xE4ger";
    case EISDIR:
      return std::string(what) + " ist ein Ordner";
    default:
      return SystemErrorText(error);
  }
}

// write may take fewer bytes than asked, so the loop resumes at done. An interrupted call is
// repeated.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void ReportLine(const std::string& text) { g_LogFile.Report(0, text.c_str(), 0, nullptr); }

}  // namespace

// The whole template is read before the target is created, so a failed read leaves no file behind.
std::string CopyIntoNewFile(const std::string& from, const std::string& to) {
  std::string bytes;
  const int in = ::open(ToSystemPath(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return CauseOf(errno, "Vorlage");
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may change it.
      const int error = errno;
      ::close(in);
      return CauseOf(error, "Vorlage");
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(in);

  // O_EXCL: a file that appeared meanwhile is never overwritten.
  const std::string onDisk = ToSystemPath(to);
  const int out = ::open(onDisk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return CauseOf(errno, "Datei");
  const bool written = WriteAll(out, bytes);
  // A close failure counts only when the write succeeded, since close can report a write error
  // that was deferred.
  int error = written ? 0 : errno;
  if (::close(out) != 0 && error == 0) error = errno;
  if (!written || error != 0) {
    ::unlink(onDisk.c_str());
    // A write of 0 bytes sets no errno; EIO stands in for it then.
    return CauseOf(error != 0 ? error : EIO, "Datei");
  }
  return std::string();
}

bool AcceptUserDirectory(const std::string& folder) {
  // An empty problem text means the folder takes files.
  const std::string problem = pathcheck::FolderWriteProblem(folder.c_str());
  if (problem.empty()) return true;
  const std::string text = StrFormat(kUserDirNotWritable, folder.c_str(), problem.c_str());
  return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

StartGaps CurrentStartGaps() {
  StartGaps gaps;
  gaps.noReportFile = g_LogFile.GetFileName().empty();
  gaps.noUserListRead = !g_UserList.HasReadFile();
  gaps.noMeasurement = !g_Measure.IsInitialized();
  return gaps;
}

void ApplyUserDirectory(const std::string& folder, const StartGaps& gaps, const std::string& templatePath) {
  g_ProgIniFile.SetUserPath(folder.c_str());
  g_ProgIniFile.BuildFileNames();
  // Named before anything is reported. What the run reported so far, its
  // start line first, was held for this file.
  if (gaps.noReportFile) {
    g_LogFile.SetFileName(g_ProgIniFile.GetReportFile());
    // If no held lines were written, the new file is given a start line of its own.
    if (g_LogFile.WriteHeldLines() == 0) ReportStartLine();
  }
  g_ProgIniFile.CheckFile(g_ProgIniFile.GetOptionsFile());
  // Stored in the settings store so that the next start finds the directory.
  WriteProfileString("Settings", "UserPath", g_ProgIniFile.GetUserPath());

  // An existing list must be read: the next save would replace it by the empty one.
  const char* userList = g_ProgIniFile.GetUserListFile();
  if (gaps.noUserListRead && PathExists(userList)) LoadUserList(userList);

  if (gaps.noMeasurement) {
    const char* config = g_ProgIniFile.GetConfigFile();
    if (!PathExists(config)) {
      // A failed copy is reported, yet initialisation still runs and reports its own failure.
      const std::string cause = CopyIntoNewFile(templatePath, config);
      if (!cause.empty()) {
        const std::string text = StrFormat(kTemplateCopyFailed, config, templatePath.c_str(), cause.c_str());
        ReportLine(text);
        AfxMessageBox(text.c_str(), MB_OK);
      }
    }
    std::string msg;
    InitMeasurement(msg, config);
    // Both flags are raised whether or not the initialisation succeeded.
    g_Measure.m_bListChanged = 1;
    g_Measure.m_bStatusChanged = 1;
  }
}
