#pragma once
// The program's own settings: the user directory with the paths of the
// program's four files in it, the administrator right, and the column sets of
// the four tables, which the options file stores.

#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "settings/gridtools.h"

class CProgIniFile {
 public:
  CProgIniFile();
  CProgIniFile(const CProgIniFile&) = delete;
  CProgIniFile& operator=(const CProgIniFile&) = delete;

  // Takes the administrator right away; paths and column sets stay.
  void SetDefaults();

  // A granted administrator right lasts this long, as the login promises.
  static constexpr std::int64_t kAdminDurationMs = 30LL * 60 * 1000;

  // 1 while the right is granted and has not run out.
  BYTE IsAdmin() const;
  // Grants the right from now on, or takes it away.
  void SetAdmin(BOOL admin);

  void SetUserPath(LPCSTR path);
  void SetBaseName(LPCSTR name);
  void SetConfigFile(LPCSTR path);
  void SetReportFile(LPCSTR path);
  void SetOptionsFile(LPCSTR path);
  void SetUserListFile(LPCSTR path);

  LPCSTR GetUserPath() const { return m_szUserPath; }
  LPCSTR GetBaseName() const { return m_szBaseName; }
  LPCSTR GetReportFile() const { return m_szReportFile; }
  LPCSTR GetOptionsFile() const { return m_szOptionsFile; }
  LPCSTR GetConfigFile() const { return m_szConfigFile; }
  LPCSTR GetUserListFile() const { return m_szUserListFile; }

  // Builds the four file paths in the user directory; without one the paths
  // stay as they are.
  void BuildFileNames();
  // 1 when a file or folder of that path exists, else -1 with a report line.
  int CheckFile(LPCSTR path);
  // Loads the four column sets from one read of the options file: 0, or the
  // code of LoadFromIni (-1 no path, -2 no such file, -4 unreadable, -3 a
  // set without a name; the other sets are loaded all the same). A file that
  // is there but cannot be read (no permission, a read error) is remembered:
  // it holds the user's sets, which this run never had.
  int LoadOptions(LPCSTR path);
  // SaveOptions left the options file as it was: LoadOptions could not read it.
  static constexpr int kKeptUnread = -2;
  // Replaces the options file with the four column sets: 1; -1 without a
  // path or when the new file could not be written (the old one then stays);
  // kKeptUnread for a file that LoadOptions could not read and that is still
  // there, also when it could be read by now.
  int SaveOptions(LPCSTR path);
  // Why the last SaveOptions failed, as it follows the file's name; empty
  // after one that saved. After kKeptUnread why the file could not be read.
  const std::string& GetSaveFailureText() const { return m_strSaveFailure; }

 private:
  char m_szUserPath[MAX_PATH];
  char m_szReportFile[MAX_PATH];
  char m_szConfigFile[MAX_PATH];
  char m_szOptionsFile[MAX_PATH];
  char m_szUserListFile[MAX_PATH];
  char m_szBaseName[100];
  BYTE m_bAdmin;
  std::int64_t m_nAdminSince;  // monotonic ms of the grant
  std::string m_strSaveFailure;
  std::string m_strUnreadFile;   // an options file there that LoadOptions could not read
  std::string m_strUnreadCause;  // and why

 public:
  CGridColInfo m_colsUser;    // section "GRID_USER"
  CGridColInfo m_colsResult;  // section "GRID_RESULT"
  CGridColInfo m_colsSetup;   // section "GRID_SETUP"
  CGridColInfo m_colsStart;   // section "GRID_START"
};

extern CProgIniFile g_ProgIniFile;
