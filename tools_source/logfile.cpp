/*
 * Builds and writes report lines. Report formats a line from code, text and source place, adds a
 * time stamp when the minute has changed, and hands it to WriteLine, which opens, appends and
 * closes the file for each line. While no file is named, lines wait in m_heldLines for
 * WriteHeldLines. Each named file gets at most one box saying it takes no line, and reaching
 * kMaxFileSize turns writing off for this object. The static lookups turn Win32 codes and
 * file-error causes into texts.
 */
#include "tools_source/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/fspath.h"
#include "platform/msgbox.h"
#include "platform/syserror.h"
#include "tools_source/strtools.h"

namespace {

// Indexed by cause 0 to 14; GetFileCauseText reads kFileCauseTexts at the same index.
const char* const kFileErrorTexts[] = {
    "No error occurred",
    "An unspecified error occurred",
    "The file could not be located",
    "All or part of the path is invalid",
    "The permitted number of open files was exceeded",
    "The file could not be accessed",
    "There was an attempt to use an invalid file handle",
    "The current working directory cannot be removed",
    "There are no more directory entries",
    "There was an error trying to set the file pointer",
    "There was a hardware error",
    "SHARE.EXE was not loaded, or a shared region was locked",
    "There was an attempt to lock a region that was already locked",
    "The disk is full",
    "The end of file was reached",
};

const char* const kFileCauseTexts[] = {
    "Kein Fehler",
    "Unbekannter Fehler",
    "Datei nicht gefunden",
    "Pfad ganz oder teilweise ung\xFCltig",
    "Zu viele offene Dateien",
    "Zugriff auf die Datei nicht m\xF6glich",
    "Ung\xFCltiger Dateizugriff",
    "Aktuelles Verzeichnis kann nicht entfernt werden",
    "Keine weiteren Verzeichniseintr\xE4ge",
    "Dateiposition kann nicht gesetzt werden",
    "Hardwarefehler",
    "Freigabeverletzung oder gesperrter Bereich",
    "Bereich bereits gesperrt",
    "Datentr\xE4ger voll",
    "Dateiende erreicht",
};
static_assert(sizeof kFileCauseTexts == sizeof kFileErrorTexts, "one text per cause");

// Indexed by Win32 code; slot 0 is null and is never returned, so only codes 1 to 23 have a text.
const char* const kWin32ErrorTexts[] = {
    nullptr,
    "ERROR_INVALID_FUNCTION - Incorrect function",
    "ERROR_FILE_NOT_FOUND - The system cannot find the file specified",
    "ERROR_PATH_NOT_FOUND - The system cannot find the path specified",
    "ERROR_TOO_MANY_OPEN_FILES - The system cannot open the file",
    "ERROR_ACCESS_DENIED - Access is denied",
    "ERROR_INVALID_HANDLE - The handle is invalid",
    "ERROR_ARENA_TRASHED - The storage control blocks were destroyed",
    "ERROR_NOT_ENOUGH_MEMORY - Not enough storage is available to process this command",
    "ERROR_INVALID_BLOCK - The storage control block address is invalid",
    "ERROR_BAD_ENVIRONMENT - The environment is incorrect",
    "ERROR_BAD_FORMAT - An attempt was made to load a program with an incorrect format",
    "ERROR_INVALID_ACCESS - The access code is invalid",
    "ERROR_INVALID_DATA - The data is invalid",
    "ERROR_OUTOFMEMORY - Not enough storage is available to complete this operation",
    "ERROR_INVALID_DRIVE - The system cannot find the drive specified",
    "ERROR_CURRENT_DIRECTORY - The directory cannot be removed",
    "ERROR_NOT_SAME_DEVICE - The system cannot move the file to a different disk drive",
    "ERROR_NO_MORE_FILES - There are no more files",
    "ERROR_WRITE_PROTECT - The media is write protected",
    "ERROR_BAD_UNIT - The system cannot find the device specified",
    "ERROR_NOT_READY - The device is not ready.",
    "ERROR_BAD_COMMAND - The device does not recognize the command",
    "ERROR_CRC - Data error (cyclic redundancy check)",
};

const char kLimitText[] =
    "Maximale Gr\xF6\xDF"
    "e f\xFC"
    "r Logfile erreicht. Keine Eintragungen mehr m\xF6"
    "glich!";

}  // namespace

CLogFile::CLogFile()
    : m_bEnabled(TRUE), m_lastTime{}, m_nEntries(0), m_bErrorFlag(0), m_nErrors(0), m_bNotWrittenTold(false),
      m_nHeldDropped(0) {}

// "C:\src\crctools.cpp" loses everything up to the last "\" and everything from the last dot,
// giving "crctools". Because only the last dot counts, "a.b.cpp" gives "a.b".
std::string CLogFile::BareSourceName(LPCSTR path) {
  if (path == nullptr) return std::string();
  std::string name(path);
  // Both separators: __FILE__ may come from a build on either kind of system.
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);  // a drive without a folder
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

int CLogFile::Report(int nCode, LPCSTR pszText, int nLine, LPCSTR pszSrcFile, BOOL bPlain, BOOL bMsgBox) {
  // Any nonzero code counts as an error, even when its line is never written.
  if (nCode != 0) {
    m_bErrorFlag = 1;
    ++m_nErrors;
  }

  // Every call takes part in the minute rule, also one that writes nothing.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // A stamp is added when nothing was reported before, or when the minute, hour or date differs
  // from the last call. Two reports in one minute get a single stamp, on the first.
  const bool stamp = m_nEntries < 1 || now.wDay != m_lastTime.wDay || now.wMonth != m_lastTime.wMonth ||
                     now.wYear != m_lastTime.wYear || now.wHour != m_lastTime.wHour ||
                     now.wMinute != m_lastTime.wMinute;
  m_lastTime = SYSTEMTIME{};
  m_lastTime.wYear = now.wYear;
  m_lastTime.wMonth = now.wMonth;
  m_lastTime.wDay = now.wDay;
  m_lastTime.wHour = now.wHour;
  m_lastTime.wMinute = now.wMinute;
  ++m_nEntries;

  m_strText = pszText != nullptr ? pszText : "";
  m_strSrcFile = pszSrcFile != nullptr ? pszSrcFile : "";

  // A plain line is "<code> - <text>" and never gets the stamp, though it still moves m_lastTime.
  if (bPlain) {
    m_strLine = StrFormat("%d - %s", nCode, m_strText.c_str());
  } else {
    if (nCode != 0) {
      m_strTemp = StrFormat("%s (%d) - Datei: %s (Zeile %d)", m_strText.c_str(), nCode,
                         BareSourceName(m_strSrcFile.c_str()).c_str(), nLine);
    } else {
      m_strTemp = StrFormat("%s ", m_strText.c_str());
    }
    m_strLine = m_strTemp;
    if (stamp) {
      // %.2d sets only a minimum of two digits, so the year is printed in full.
      m_strTemp = StrFormat("Zeit: %.2d.%.2d.%.2d-%.2d:%.2d", now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute);
      m_strLine += m_strTemp;
    }
  }

  // A file that is named while writing is off takes nothing and holds nothing, so the line is
  // dropped. Lines are held only while no file is named, whatever m_bEnabled says.
  if (m_bEnabled && !m_strFileName.empty()) {
    WriteLine();
  } else if (m_strFileName.empty()) {
    // Counted now, so written once there is a file: the count must match it.
    if (m_heldLines.size() < kMaxHeldLines) {
      m_heldLines.push_back(m_strLine);
    } else {
      ++m_nHeldDropped;
    }
  }

  // The box appears whether or not the line was written.
  if (bMsgBox) AfxMessageBox(m_strLine.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return nCode;
}

void CLogFile::WriteLine() {
  // Appended, the file created when missing and never truncated. Only a
  // regular file takes the line: a pipe at the path is not waited on.
  // Close-on-exec keeps it out of a viewer started meanwhile.
  const int fd = ::open(ToSystemPath(m_strFileName).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // This line is lost; the next call tries again.
    const int err = errno;
    // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO, so it gets the same
    // text as other files that are not regular.
    TellNotWritten(err == EISDIR ? "ist ein Ordner" : err == ENXIO ? "ist keine normale Datei" : SystemErrorText(err));
    return;
  }
  struct stat st {};
  // A FIFO that has a reader, a device or any other entry that is not a regular file is refused
  // here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    TellNotWritten("ist keine normale Datei");
    return;
  }
  // The size is checked before appending. The line that crosses kMaxFileSize is still written; the
  // next one turns writing off.
  const long length = st.st_size > kMaxFileSize ? kMaxFileSize : static_cast<long>(st.st_size);
  if (length >= kMaxFileSize) {
    ::close(fd);
    m_bEnabled = FALSE;
    AfxMessageBox(kLimitText, MB_OK);
    return;
  }
  // A text file: every line break, also one inside the text, is CR LF.
  std::string out;
  out.reserve(m_strLine.size() + 2);
  // "a\nb" becomes "a\r\nb\r\n".
  for (char c : m_strLine) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  size_t done = 0;
  // A write may take only part of the buffer, so the loop resumes at done. An interrupted call is
  // retried, and a zero count is reported as EIO.
  while (done < out.size()) {
    const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      TellNotWritten(SystemErrorText(n == 0 ? EIO : errno));
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// Once per file: every later line would tell the same.
void CLogFile::TellNotWritten(const std::string& why) {
  // SetFileName clears the flag, so each newly named file can be told once.
  if (m_bNotWrittenTold) return;
  m_bNotWrittenTold = true;
  AfxMessageBox(StrFormat(kReportNotWritten, m_strFileName.c_str(), why.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

size_t CLogFile::WriteHeldLines() {
  // Counted before the dropped-lines note is added, so the result counts only lines that were
  // held.
  const size_t held = m_heldLines.size();
  if (m_strFileName.empty() || held == 0) return 0;
  std::vector<std::string> lines;
  // The lines are swapped out first, so any left when writing turns off midway are lost rather
  // than held again.
  lines.swap(m_heldLines);
  // 503 reports before a name: 500 are held and 3 dropped, so 501 lines are written and 500
  // returned.
  if (m_nHeldDropped > 0) {
    lines.push_back(StrFormat("%zu weitere Meldungen vor dem Benennen des Reportfiles nicht aufgezeichnet",
                              m_nHeldDropped));
    m_nHeldDropped = 0;
  }
  for (std::string& line : lines) {
    if (!m_bEnabled) break;
    m_strLine = std::move(line);
    WriteLine();
  }
  return held;
}

void CLogFile::SetFileName(LPCSTR path) {
  m_strFileName = path != nullptr ? path : "";
  m_bNotWrittenTold = false;
}

void CLogFile::ResetErrors() {
  m_bErrorFlag = 0;
  m_nErrors = 0;
}

void CLogFile::SetErrorFlag() { m_bErrorFlag = 1; }

void CLogFile::AppendText(LPCSTR text) {
  if (text != nullptr) m_strCollect += text;
}

// The copy in m_strTaken keeps the returned reference valid after the collected text is cleared,
// until the next TakeText.
const std::string& CLogFile::TakeText() {
  m_strTaken = m_strCollect;
  m_strCollect.clear();
  return m_strTaken;
}

void CLogFile::ClearText() { m_strCollect.clear(); }

int ReportIn(int nCode, LPCSTR pszText, int nLine, LPCSTR pszSrcFile, LPCSTR pszFunction) {
  // The given text is used for code 0, for a nonempty text, or when there is no function name.
  // REPORT(-2, "") inside Load logs "Load fehlgeschlagen".
  if (nCode == 0 || (pszText != nullptr && pszText[0] != '\0') || pszFunction == nullptr) {
    return g_LogFile.Report(nCode, pszText, nLine, pszSrcFile, FALSE, FALSE);
  }
  const std::string text = std::string(pszFunction) + " fehlgeschlagen";
  return g_LogFile.Report(nCode, text.c_str(), nLine, pszSrcFile, FALSE, FALSE);
}

LPCSTR CLogFile::GetWin32ErrorText(DWORD code) {
  // Code 0 and codes beyond the table get the fallback text.
  if (code >= 1 && code < sizeof(kWin32ErrorTexts) / sizeof(kWin32ErrorTexts[0])) return kWin32ErrorTexts[code];
  return "Error unknown";
}

LPCSTR CLogFile::GetFileErrorText(int cause) {
  if (cause >= 0 && cause < static_cast<int>(sizeof(kFileErrorTexts) / sizeof(kFileErrorTexts[0]))) {
    return kFileErrorTexts[cause];
  }
  return "Unknown";
}

LPCSTR CLogFile::GetFileCauseText(int cause) {
  if (cause >= 0 && cause < static_cast<int>(sizeof(kFileCauseTexts) / sizeof(kFileCauseTexts[0]))) {
    return kFileCauseTexts[cause];
  }
  return "Unbekannt";
}
