#pragma once
// The users of the system and the user list file.

#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "tools_source/crctools.h"

class CIniDocument;

// One user: short name (the key), full name, data directory and the format
// string from which the names of the user's data files are built.
class CUserItem {
 public:
  static constexpr int kShortNameSize = 20;  // at most 19 characters
  static constexpr int kFullNameSize = 50;   // at most 49
  static constexpr int kDataDirSize = 260;   // at most 259
  static constexpr int kDataNameSize = 40;   // at most 39

  // All fields cleared (the data directory too: data files go nowhere
  // unchosen), the short name cut to 19 characters.
  explicit CUserItem(LPCSTR shortName = nullptr, int index = 0);
  CUserItem(const CUserItem& other);
  CUserItem& operator=(const CUserItem& other);
  virtual ~CUserItem();

  void Clear();

  // Each copies at most the field's size - 1 characters; null changes nothing,
  // and so does a short name with a control character.
  void SetShortName(LPCSTR name);
  void SetFullName(LPCSTR name);
  void SetDataDir(LPCSTR dir);
  void SetDataName(LPCSTR format);

  LPCSTR GetShortName() const { return m_szShortName; }
  LPCSTR GetFullName() const { return m_szFullName; }
  LPCSTR GetDataDir() const { return m_szDataDir; }
  LPCSTR GetDataName() const { return m_szDataName; }
  int GetIndex() const { return m_nIndex; }
  int GetDeleteMark() const { return m_bDeleteMark; }

  void SetIndex(int index) { m_nIndex = index; }
  void SetDeleteMark(int mark) { m_bDeleteMark = mark > 0 ? 1 : 0; }
  BOOL HasIndex() const { return m_nIndex != 0; }

  // Writes the four keys into the section: 0; -1 for a null file or section,
  // -2 when the file could not be written.
  int WriteToIni(LPCSTR file, LPCSTR section) const;
  int WriteToIni(CIniDocument& doc, LPCSTR section) const;
  // Reads the four keys: 0; -1 for a null file or section or a section
  // without a short name (then nothing is read).
  int ReadFromIni(LPCSTR file, LPCSTR section);
  int ReadFromIni(const CIniDocument& doc, LPCSTR section);

  // A short name that the list takes: not empty, no control character.
  static bool IsValidShortName(LPCSTR name);

  // Continues the CRC-16 over the four text fields at their full widths.
  void AddToChecksum(WORD* crc) const;


 private:
  char m_szShortName[kShortNameSize];
  char m_szFullName[kFullNameSize];
  char m_szDataDir[kDataDirSize];
  char m_szDataName[kDataNameSize];
  int m_nIndex;
  int m_bDeleteMark;
};

// The users in list order, the active user, the administrator password and
// the user list file. Positions in the lookups count from 1, indexes from 0.
class CUserList : public CErrorString {
 public:
  // The most users the list holds; the load reads no more sections than this.
  static constexpr int kMaxUsers = 50;
  static constexpr int kPasswordSize = 20;  // the file's password is cut to 18 characters

  CUserList();
  // Copies users and active user as operator= does.
  CUserList(const CUserList& other);
  ~CUserList();

  int GetCount() const { return static_cast<int>(m_pArray.size()); }
  // The user at a 1-based position; NULL outside the list.
  CUserItem* GetUser(int position) const;
  // 1-based position of the first user with this short name (case-sensitive); 0 for none.
  int Find(LPCSTR name) const;

  // Appends a user (short name cut to 19 characters; full name := short name
  // when empty). Its 0-based index, or -1 empty name or one with a control
  // character, -2 name exists, -3 list full.
  int AddUser(LPCSTR shortName, LPCSTR fullName);
  // Appends a user named by the first free of "Neu", "Neu_1" ... "Neu_99",
  // with that data directory (null: none); its 0-based index, or a negative
  // code (the user is told why).
  int AddNewUser(LPCSTR dataDir = nullptr);
  // Appends a copy; the new count, or -1 for null, -3 when the list is full.
  int AddCopy(const CUserItem* item);

  void SetDeleteMark(int index0, int flag);
  int ClearDeleteMarks();
  // Deletes every marked user, clears the marks; returns ValidateActiveUser().
  int DeleteMarked();
  void RemoveAll();
  void Reindex();

  // Null or empty name: ClearActiveUser, 0. Otherwise stores the name (cut to
  // 19 characters, whether or not a user has it) as active, 1.
  int SetActiveUser(LPCSTR name);
  // Forgets the active user entirely (flag and name).
  void ClearActiveUser();
  // 1-based position of the active user; 0 (and the active user cleared)
  // when no user has the name, 0 when none is active.
  int ValidateActiveUser();
  BOOL HasActiveUser() const { return m_bActiveUser != 0; }
  // The active user's name, "--" when none is active.
  LPCSTR GetActiveUserName() const;
  // The active user; NULL when none is active or no user has the name.
  CUserItem* GetActiveUserItem() const;
  static LPCSTR GetNoUserText();

  // The password read from the user list file. Until a file has been read
  // (no file name, no file) the default password, as for a file that holds
  // none, so that a new installation can be set up by its administrator;
  // after a file that exists but could not be read, the empty password
  // (nobody gets past a set password by making its file unreadable).
  LPCSTR GetAdminPassword() const;
  // The password that a load takes when the file holds none (the program's
  // setting); cut to 18 characters. Empty until set.
  void SetDefaultPassword(LPCSTR password);
  // True once a user list file has been read (since the last ClearHeader).
  BOOL HasReadFile() const { return m_nFileState == kFileRead; }

  // The entries of the active-user box: "--", then every non-empty short name
  // in list order. A null list does nothing. Returns 0.
  int FillComboBox(std::vector<std::string>* entries) const;

  // Also forgets whether a file was read.
  void ClearHeader();

  // Reads the user list file, once: 0; -1 no file name, -2 no such file, -3
  // no user read, -4 the file cannot be read (a folder, a pipe, no
  // permission). The failure text is collected; on -1, -2 and -4 the list
  // and the stored password stay (-4 before any read ends the default
  // password, see GetAdminPassword).
  int Load(LPCSTR file);
  // Writes USER-1 ... USER-n and removes higher USER-n sections; every other
  // section stays byte for byte. The file is replaced whole in one step, so
  // it always holds the old or the new list. 0; -1 no file name, -2 no
  // folder, -3 not written (the old file stays).
  int Save(LPCSTR file);
  // Why the last Save failed, as it follows the file's name; empty after one
  // that saved.
  const std::string& GetSaveFailureText() const { return m_strSaveFailure; }

  // Users and active user; neither the password nor the collected texts.
  CUserList& operator=(const CUserList& other);

  WORD ComputeChecksum() const;
  WORD StoreChecksum();
  BOOL IsModified() const;

  LPCSTR GetShortNameAt(int position) const;
  LPCSTR GetFullNameAt(int position) const;

 private:
  std::vector<std::unique_ptr<CUserItem>> m_pArray;
  char m_szActiveUser[CUserItem::kShortNameSize];
  char m_szAdminPassword[kPasswordSize];
  char m_szDefaultPassword[kPasswordSize];
  enum : BYTE { kNoFileRead, kFileRead, kFileUnreadable };
  BYTE m_nFileState;
  BYTE m_bActiveUser;
  int m_nSavedCount;
  WORD m_wSavedCrc;
  std::string m_strMsg;
  std::string m_strSaveFailure;  // not copied: it belongs to the list's last save
};

extern CUserList g_UserList;
