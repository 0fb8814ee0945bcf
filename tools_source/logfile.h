#pragma once
// The report file: one text line per failure, appended and closed per line.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class CLogFile {
 public:
  // The report file takes no more lines once it holds this many bytes.
  static constexpr long kMaxFileSize = 1000000;

  CLogFile();

  // Appends one line (when a file is named and the size limit is not reached)
  // and returns nCode unchanged. A file that takes no line is told in a box,
  // once per file named.
  int Report(int nCode, LPCSTR pszText, int nLine, LPCSTR pszSrcFile, BOOL bPlain = FALSE, BOOL bMsgBox = FALSE);

  // Names the report file. Lines reported while none was named are held
  // (the first kMaxHeldLines of them) until WriteHeldLines.
  void SetFileName(LPCSTR path);
  static constexpr size_t kMaxHeldLines = 500;
  // Writes the held lines to the file named now, in the order reported, and
  // forgets them; the number of lines held.
  size_t WriteHeldLines();
  const std::string& GetFileName() const { return m_strFileName; }
  DWORD GetErrorCount() const { return m_nErrors; }
  BYTE GetErrorFlag() const { return m_bErrorFlag; }
  BOOL IsEnabled() const { return m_bEnabled; }
  void ResetErrors();
  void SetErrorFlag();
  void AppendText(LPCSTR text);
  const std::string& TakeText();
  void ClearText();

  static LPCSTR GetWin32ErrorText(DWORD code);
  static LPCSTR GetFileErrorText(int cause);
  // The same cause in the program's language, for what the user reads.
  static LPCSTR GetFileCauseText(int cause);

  // The bare name of a source path: no folder, no extension ("a/b/crctools.cpp" -> "crctools").
  static std::string BareSourceName(LPCSTR path);

 private:
  void WriteLine();
  void TellNotWritten(const std::string& why);

  BOOL m_bEnabled;
  std::string m_strFileName;
  std::string m_strText;
  std::string m_strSrcFile;
  std::string m_strLine;
  std::string m_strTemp;
  std::string m_strCollect;
  std::string m_strTaken;
  SYSTEMTIME m_lastTime;
  int m_nEntries;
  BYTE m_bErrorFlag;
  DWORD m_nErrors;
  bool m_bNotWrittenTold;
  std::vector<std::string> m_heldLines;
  size_t m_nHeldDropped;
};

// The box of a report file that takes no line: the file and why.
inline constexpr const char* kReportNotWritten =
    "Reportfile <%s> kann nicht geschrieben werden: %s. Die Meldungen des Programms gehen verloren.";

extern CLogFile g_LogFile;

// Reports a failure of the calling source line and yields nCode:
//   return REPORT(-2, "text");
// A failure without a text names the function that failed ("<function>
// fehlgeschlagen"), so that no line says only where.
#define REPORT(code, text) ReportIn((code), (text), __LINE__, __FILE__, __func__)
int ReportIn(int nCode, LPCSTR pszText, int nLine, LPCSTR pszSrcFile, LPCSTR pszFunction);
