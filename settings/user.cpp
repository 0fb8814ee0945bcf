/*
 * Keeps the users in memory and moves them to and from the user list file. CUserItem holds one
 * user's four fixed-width text fields, writes and reads them as keys of one section of a
 * CIniDocument, and feeds them to a CRC-16. CUserList owns the items through unique pointers and
 * runs Reindex after each change so that every item's index equals its vector position. It
 * remembers the active user by name only, so that user is looked up again by Find. Load and Save
 * both store a count and checksum pair, and IsModified compares the list against that pair.
 */
#include "settings/user.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/cp1252.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "tools_source/logfile.h"
#include "tools_source/pathcheck.h"
#include "tools_source/strtools.h"

namespace {

// Shown for "no active user" by GetActiveUserName, and placed first in the active-user box.
constexpr LPCSTR kNoUser = "--";
constexpr LPCSTR kSectionAdmin = "ADMIN";
constexpr LPCSTR kKeyPassword = "Password";
constexpr LPCSTR kKeyShortName = "ShortName";
constexpr LPCSTR kKeyFullName = "FullName";
constexpr LPCSTR kKeyDataDir = "DataDir";
constexpr LPCSTR kKeyDataName = "DataName";
constexpr LPCSTR kNewUserName = "Neu";
// AddNewUser tries the bare name, then the suffixes 1 through this value: 100 candidates in all.
constexpr int kNewUserVariants = 99;
// Passed with every text that Load hands to Add.
constexpr int kIdUserFile = 123;
// The file's password is read into 19 bytes: at most 18 characters.
constexpr DWORD kPasswordReadSize = 19;

// Section n holds the user at position n, so "USER-1" is the first user; the 32-byte buffers used
// hold any int.
void SectionName(int n, char* buf, size_t size) { std::snprintf(buf, size, "USER-%d", n); }

// A line break would end the entry: it is written as a blank, and the rest
// so that it reads back as it is.
std::string IniValue(LPCSTR text) {
  // Line breaks are replaced before IniValueText sees the text, so "A\r\nB" is stored as "A  B".
  std::string value(text);
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return IniValueText(value);
}

// A control character cannot be told apart in a list or stored faithfully
// (a line break becomes a blank in the file, so two names could meet).
bool HasControlChar(LPCSTR text, size_t max) {
  for (size_t i = 0; i < max && text[i] != '\0'; ++i) {
    // The cast makes bytes 0x80 and above count as characters, so accented cp1252 letters pass;
    // only 0x00-0x1F and 0x7F are refused.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// "File <path> <cause>" for the collected texts and report lines.
std::string FileText(LPCSTR file, const std::string& cause) { return std::string("File ") + file + " " + cause; }

std::string MaxUsersText() {
  // Built from kMaxUsers, so the text always names the current limit, for example "(50)".
  return "Maximale Anzahl Benutzer (" + std::to_string(CUserList::kMaxUsers) + ") erreicht";
}

constexpr LPCSTR kNoFileOrSection = "User File Name oder Sektion fehlt";

// A section that a load reads as a user: "USER-" and a number without leading zeros.
// Returns the number, or 0 for any other name; very long numbers count as huge.
long long UserSectionNumber(const std::string& name) {
  static const char kPrefix[] = "USER-";
  const size_t plen = sizeof(kPrefix) - 1;
  // The prefix is compared without case, so "user-3" also counts. Because the name is longer than
  // the prefix, digits below is never empty.
  if (name.size() <= plen || !EqualNoCaseCp1252(std::string_view(name).substr(0, plen), kPrefix)) return 0;
  const std::string digits = name.substr(plen);
  // A leading zero gives 0, so "USER-03" is never taken for user 3 and is never removed by Save.
  if (digits[0] < '1' || digits[0] > '9') return 0;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    // The number stops growing once it reaches 1e9, so no digit string can overflow it, and a long
    // number still stays far above any user count.
    if (n < 1000000000LL) n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// CUserItem

CUserItem::CUserItem(LPCSTR shortName, int index) {
  // Clear runs first so every field is defined. A short name containing a control character is
  // refused by SetShortName, which leaves the name empty.
  Clear();
  m_nIndex = index;
  if (shortName != nullptr && shortName[0] != '\0') SetShortName(shortName);
}

CUserItem::CUserItem(const CUserItem& other) {
  Clear();
  *this = other;
}

CUserItem& CUserItem::operator=(const CUserItem& other) {
  if (this == &other) return *this;
  // The whole arrays are copied, bytes after the terminator included, so a copy gives the same
  // AddToChecksum value as its source.
  std::memcpy(m_szShortName, other.m_szShortName, sizeof(m_szShortName));
  std::memcpy(m_szFullName, other.m_szFullName, sizeof(m_szFullName));
  std::memcpy(m_szDataDir, other.m_szDataDir, sizeof(m_szDataDir));
  std::memcpy(m_szDataName, other.m_szDataName, sizeof(m_szDataName));
  m_nIndex = other.m_nIndex;
  m_bDeleteMark = other.m_bDeleteMark;
  return *this;
}

CUserItem::~CUserItem() = default;

void CUserItem::Clear() {
  // The whole arrays are zeroed, not just their first bytes, because AddToChecksum hashes each
  // field at its full width.
  std::memset(m_szShortName, 0, sizeof(m_szShortName));
  std::memset(m_szFullName, 0, sizeof(m_szFullName));
  std::memset(m_szDataDir, 0, sizeof(m_szDataDir));
  std::memset(m_szDataName, 0, sizeof(m_szDataName));
  m_nIndex = 0;
  m_bDeleteMark = 0;
}

void CUserItem::SetShortName(LPCSTR name) {
  // Only the bytes that would be stored are checked. A name with a control character is refused
  // whole, not cut.
  if (name != nullptr && !HasControlChar(name, kShortNameSize - 1)) CopyFixedField(m_szShortName, kShortNameSize, name);
}

bool CUserItem::IsValidShortName(LPCSTR name) {
  return name != nullptr && name[0] != '\0' && !HasControlChar(name, kShortNameSize - 1);
}

void CUserItem::SetFullName(LPCSTR name) {
  if (name != nullptr) CopyFixedField(m_szFullName, kFullNameSize, name);
}

void CUserItem::SetDataDir(LPCSTR dir) {
  if (dir != nullptr) CopyFixedField(m_szDataDir, kDataDirSize, dir);
}

void CUserItem::SetDataName(LPCSTR format) {
  if (format != nullptr) CopyFixedField(m_szDataName, kDataNameSize, format);
}

int CUserItem::WriteToIni(LPCSTR file, LPCSTR section) const {
  if (file == nullptr || section == nullptr) return REPORT(-1, kNoFileOrSection);
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(file);
  // A missing file is fine here, since the section goes into a new file. Any other failure returns
  // before writing, so an unreadable file is never replaced by one holding only this section.
  if (loaded != CIniDocument::kLoaded && loaded != CIniDocument::kMissing) {
    return REPORT(-2, FileText(file, doc.GetFailureText()).c_str());
  }
  const int rc = WriteToIni(doc, section);
  if (rc < 0) return rc;
  if (!doc.Save(file)) return REPORT(-2, FileText(file, doc.GetSaveFailureText()).c_str());
  return 0;
}

int CUserItem::WriteToIni(CIniDocument& doc, LPCSTR section) const {
  if (section == nullptr) return REPORT(-1, kNoFileOrSection);
  const LPCSTR keys[] = {kKeyShortName, kKeyFullName, kKeyDataDir, kKeyDataName};
  const LPCSTR values[] = {m_szShortName, m_szFullName, m_szDataDir, m_szDataName};
  for (int i = 0; i < 4; ++i) {
    // The first refused key stops the loop with -2, so the file-path overload then never saves the
    // document.
    if (!doc.Write(section, keys[i], IniValue(values[i]).c_str())) {
      return REPORT(-2, (std::string("User Sektion ") + section + " " + keys[i] + " nicht schreibbar").c_str());
    }
  }
  return 0;
}

int CUserItem::ReadFromIni(LPCSTR file, LPCSTR section) {
  if (file == nullptr || section == nullptr) return REPORT(-1, kNoFileOrSection);
  CIniDocument doc;
  doc.Load(file);
  return ReadFromIni(doc, section);
}

int CUserItem::ReadFromIni(const CIniDocument& doc, LPCSTR section) {
  if (section == nullptr) return REPORT(-1, kNoFileOrSection);
  // The buffer fits the widest field, and each read is bounded by its own field's size.
  char buf[kDataDirSize];
  doc.GetString(section, kKeyShortName, "", buf, kShortNameSize);
  // This returns before any setter runs, so the item keeps the fields it already had.
  if (buf[0] == '\0') return REPORT(-1, (std::string("User Sektion ") + section + " ohne ShortName").c_str());
  SetShortName(buf);
  doc.GetString(section, kKeyFullName, "", buf, kFullNameSize);
  SetFullName(buf);
  doc.GetString(section, kKeyDataDir, "", buf, kDataDirSize);
  SetDataDir(buf);
  doc.GetString(section, kKeyDataName, "", buf, kDataNameSize);
  SetDataName(buf);
  return 0;
}

void CUserItem::AddToChecksum(WORD* crc) const {
  // One crc runs through the four fields in a fixed order, so text moved from one field to another
  // changes the result.
  Crc16(reinterpret_cast<const BYTE*>(m_szShortName), sizeof(m_szShortName), crc, 0);
  Crc16(reinterpret_cast<const BYTE*>(m_szFullName), sizeof(m_szFullName), crc, 0);
  Crc16(reinterpret_cast<const BYTE*>(m_szDataDir), sizeof(m_szDataDir), crc, 0);
  Crc16(reinterpret_cast<const BYTE*>(m_szDataName), sizeof(m_szDataName), crc, 0);
}

// ---------------------------------------------------------------------------
// CUserList

CUserList::CUserList() {
  // ClearHeader does not touch the default password, so it is zeroed here once.
  std::memset(m_szDefaultPassword, 0, sizeof(m_szDefaultPassword));
  ClearHeader();
}

// The delegated constructor sets up the arrays and state before operator= merges into them.
CUserList::CUserList(const CUserList& other) : CUserList() { *this = other; }

CUserList::~CUserList() { RemoveAll(); }

CUserItem* CUserList::GetUser(int position) const {
  // Position 0, which Find returns for no match, gives null, so GetUser(Find(x)) is null for an
  // unknown name.
  if (position < 1 || position > GetCount()) return nullptr;
  return m_pArray[static_cast<size_t>(position - 1)].get();
}

int CUserList::Find(LPCSTR name) const {
  if (name == nullptr) return 0;
  for (int i = 0; i < GetCount(); ++i) {
    // The bytes are compared exactly, so "Anna" and "anna" are different users.
    if (std::strcmp(m_pArray[static_cast<size_t>(i)]->GetShortName(), name) == 0) return i + 1;
  }
  return 0;
}

int CUserList::AddUser(LPCSTR shortName, LPCSTR fullName) {
  if (shortName == nullptr || shortName[0] == '\0') return REPORT(-1, "User Kurzname leer");
  // Compare the name as it will be stored.
  char name[CUserItem::kShortNameSize];
  // The name is cut first: a 25-character name whose first 19 characters match an existing user is
  // refused as a duplicate rather than stored twice under one key.
  CopyFixedField(name, CUserItem::kShortNameSize, shortName);
  if (!CUserItem::IsValidShortName(name)) return REPORT(-1, "User Kurzname mit Steuerzeichen nicht zul\xE4ssig");
  if (Find(name) > 0) return REPORT(-2, (std::string("User ") + name + " bereits vorhanden").c_str());
  if (GetCount() >= kMaxUsers) return REPORT(-3, MaxUsersText().c_str());
  // With 3 users the new item gets index 3 (position 4), and 3 is returned.
  auto item = std::make_unique<CUserItem>(name, GetCount());
  item->SetFullName(fullName != nullptr && fullName[0] != '\0' ? fullName : name);
  m_pArray.push_back(std::move(item));
  Reindex();
  return GetCount() - 1;
}

int CUserList::AddNewUser(LPCSTR dataDir) {
  if (GetCount() >= kMaxUsers) {
    const std::string text = MaxUsersText();
    AfxMessageBox(text.c_str(), MB_OK);
    return REPORT(-3, text.c_str());
  }
  char candidate[CUserItem::kShortNameSize];
  // The candidates are i=0 "Neu", then "Neu_1" through "Neu_99". The first one that is free is
  // handed to AddUser, whose result is returned unchanged.
  for (int i = 0; i <= kNewUserVariants; ++i) {
    if (i == 0) {
      std::snprintf(candidate, sizeof(candidate), "%s", kNewUserName);
    } else {
      std::snprintf(candidate, sizeof(candidate), "%s_%d", kNewUserName, i);
    }
    if (Find(candidate) != 0) continue;
    const int index = AddUser(candidate, nullptr);
    // The returned value is 0-based, and GetUser takes a 1-based position.
    if (index >= 0) GetUser(index + 1)->SetDataDir(dataDir);
    return index;
  }
  AfxMessageBox("Namen Neu... bereits vergeben", MB_OK);
  return -1;
}

int CUserList::AddCopy(const CUserItem* item) {
  if (item == nullptr) return REPORT(-1, "User fehlt");
  if (GetCount() >= kMaxUsers) return REPORT(-3, MaxUsersText().c_str());
  // The copy keeps the source's index and mark until Reindex runs. The new count is returned, not
  // an index as AddUser returns.
  m_pArray.push_back(std::make_unique<CUserItem>(*item));
  Reindex();
  return GetCount();
}

void CUserList::SetDeleteMark(int index0, int flag) {
  // An index outside the list is ignored. SetDeleteMark turns any positive flag into 1.
  if (index0 >= 0 && index0 < GetCount()) m_pArray[static_cast<size_t>(index0)]->SetDeleteMark(flag);
}

int CUserList::ClearDeleteMarks() {
  for (auto& item : m_pArray) item->SetDeleteMark(0);
  return GetCount();
}

int CUserList::DeleteMarked() {
  // The unique pointers free the removed items. Validating afterwards clears the active user if it
  // was among those deleted.
  std::erase_if(m_pArray, [](const std::unique_ptr<CUserItem>& item) { return item->GetDeleteMark() != 0; });
  ClearDeleteMarks();
  Reindex();
  return ValidateActiveUser();
}

void CUserList::RemoveAll() { m_pArray.clear(); }

void CUserList::Reindex() {
  for (int i = 0; i < GetCount(); ++i) m_pArray[static_cast<size_t>(i)]->SetIndex(i);
}

int CUserList::SetActiveUser(LPCSTR name) {
  if (name == nullptr || name[0] == '\0') {
    ClearActiveUser();
    return 0;
  }
  // The name is stored without looking at the list, so GetActiveUserItem returns null until a user
  // of that name exists.
  CopyFixedField(m_szActiveUser, CUserItem::kShortNameSize, name);
  m_bActiveUser = 1;
  return 1;
}

void CUserList::ClearActiveUser() {
  // Forget the name too, so that a later user of that name is not taken as active.
  std::memset(m_szActiveUser, 0, sizeof(m_szActiveUser));
  m_bActiveUser = 0;
}

int CUserList::ValidateActiveUser() {
  if (!m_bActiveUser) return 0;
  const int pos = Find(m_szActiveUser);
  if (pos == 0) ClearActiveUser();
  return pos;
}

LPCSTR CUserList::GetActiveUserName() const { return m_bActiveUser ? m_szActiveUser : kNoUser; }

CUserItem* CUserList::GetActiveUserItem() const {
  if (!m_bActiveUser) return nullptr;
  return GetUser(Find(m_szActiveUser));
}

LPCSTR CUserList::GetNoUserText() { return kNoUser; }

LPCSTR CUserList::GetAdminPassword() const {
  // Before any read this gives the default. After a failed first read, ClearHeader has zeroed the
  // field and no read has filled it, so it gives the empty password.
  return m_nFileState == kNoFileRead ? m_szDefaultPassword : m_szAdminPassword;
}

void CUserList::SetDefaultPassword(LPCSTR password) {
  // Limited to 19 bytes, as for the file's password: at most 18 characters.
  CopyFixedField(m_szDefaultPassword, kPasswordReadSize, password);
}

int CUserList::FillComboBox(std::vector<std::string>* entries) const {
  if (entries == nullptr) return 0;
  entries->clear();
  entries->emplace_back(kNoUser);
  for (const auto& item : m_pArray) {
    // Items with an empty short name are left out of the box.
    if (item->GetShortName()[0] != '\0') entries->emplace_back(item->GetShortName());
  }
  return 0;
}

void CUserList::ClearHeader() {
  std::memset(m_szActiveUser, 0, sizeof(m_szActiveUser));
  std::memset(m_szAdminPassword, 0, sizeof(m_szAdminPassword));
  // Resetting the state makes GetAdminPassword return the default again.
  m_nFileState = kNoFileRead;
  m_bActiveUser = 0;
  m_nSavedCount = 0;
  m_wSavedCrc = 0;
}

int CUserList::Load(LPCSTR file) {
  if (file == nullptr || file[0] == '\0') {
    Add("Filename ung\xFCltig", kIdUserFile);
    return REPORT(-1, "Filename ung\xFCltig");
  }
  // Read once, whole; a folder, pipe or unreadable file is named as such
  // rather than taken for an empty list.
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(file);
  if (loaded != CIniDocument::kLoaded) {
    m_strMsg = FileText(file, doc.GetFailureText());
    Add(m_strMsg.c_str(), kIdUserFile);
    if (loaded == CIniDocument::kMissing) return REPORT(-2, m_strMsg.c_str());
    // The state changes only if nothing was read yet, so a list read earlier keeps its password.
    if (m_nFileState == kNoFileRead) m_nFileState = kFileUnreadable;
    return REPORT(-4, m_strMsg.c_str());
  }

  // The list and header are replaced only after the file has been read whole.
  RemoveAll();
  ClearHeader();
  m_nFileState = kFileRead;

  char buf[CUserItem::kDataDirSize];
  // The default password fills in when the ADMIN section has no Password key.
  doc.GetString(kSectionAdmin, kKeyPassword, m_szDefaultPassword, buf, kPasswordReadSize);
  CopyFixedField(m_szAdminPassword, kPasswordSize, buf);

  char section[32];
  for (int n = 1; n <= kMaxUsers; ++n) {
    SectionName(n, section, sizeof(section));
    doc.GetString(section, kKeyShortName, "", buf, CUserItem::kShortNameSize);
    // Reading stops at the first section without a short name: with USER-1, USER-2 and USER-4 in
    // the file, two users are read.
    if (buf[0] == '\0') break;
    // A repeated or unusable short name is skipped with the line that AddUser writes.
    const int index = AddUser(buf, nullptr);
    // ReadFromIni fills the rest of the new user from the same section; index is that user's
    // vector position.
    if (index >= 0) m_pArray[static_cast<size_t>(index)]->ReadFromIni(doc, section);
  }

  // The checksum is stored even when no user was read, so IsModified is false right after a load.
  StoreChecksum();
  if (GetCount() == 0) {
    Add("Keine User Eintr\xE4ge vorhanden", kIdUserFile);
    return REPORT(-3, FileText(file, "- Keine User Eintr\xE4ge vorhanden").c_str());
  }
  return 0;
}

// The new content is made whole in memory, from the file as it is, and
// replaces the file in one step: a save that is killed or fails leaves the
// old list, never a mix of old and new users.
int CUserList::Save(LPCSTR file) {
  m_strSaveFailure.clear();
  // The lambda records the cause and reports it with the caller's line.
  auto fail = [this, file](int code, int line, const std::string& cause) {
    m_strSaveFailure = cause;
    return g_LogFile.Report(code, FileText(file, "- " + cause).c_str(), line, __FILE__, FALSE, FALSE);
  };
  if (file == nullptr || file[0] == '\0') {
    m_strSaveFailure = "Filename ung\xFCltig";
    return REPORT(-1, "Filename ung\xFCltig");
  }
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // For a bare file name, the current folder is the one checked.
  if (folder.empty()) folder = ".";
  if (!pathcheck::FolderExists(folder.c_str())) {
    return fail(-2, __LINE__, "Ordner " + folder.string() + " nicht gefunden");
  }

  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(file);
  // Any failure other than a missing file returns -3 before writing, so an unreadable file is not
  // replaced by the users alone.
  if (loaded != CIniDocument::kLoaded && loaded != CIniDocument::kMissing) {
    m_strSaveFailure = doc.GetFailureText();
    return REPORT(-3, FileText(file, m_strSaveFailure).c_str());
  }
  char section[32];
  for (int n = 1; n <= GetCount(); ++n) {
    SectionName(n, section, sizeof(section));
    // Users are written by position, so after deletions the remaining users move down into
    // lower-numbered sections.
    if (m_pArray[static_cast<size_t>(n - 1)]->WriteToIni(doc, section) < 0) {
      return fail(-3, __LINE__, std::string(section) + " nicht geschrieben");
    }
  }
  // Sections of users no longer in the list would come back at the next load.
  const int count = GetCount();
  // For example, with 3 users and USER-1 to USER-5 in the file, USER-4 and USER-5 go. "USER-X" and
  // "USER-03" stay because their number is 0.
  doc.RemoveSections([count](std::string_view name) { return UserSectionNumber(std::string(name)) > count; });
  // An unchanged document is not written, but the checksum is still stored below.
  if (doc.IsModified() && !doc.Save(file)) {
    m_strSaveFailure = doc.GetSaveFailureText();
    return REPORT(-3, FileText(file, m_strSaveFailure).c_str());
  }

  StoreChecksum();
  return 0;
}

CUserList& CUserList::operator=(const CUserList& other) {
  if (this == &other) return *this;
  const int srcCount = other.GetCount();
  for (int p = 1; p <= srcCount; ++p) {
    // While this list is shorter than the source, a copy is appended; the assignment below then
    // copies each field, index included, and Reindex corrects the indexes.
    if (GetCount() < p) AddCopy(other.GetUser(p));
    *GetUser(p) = *other.GetUser(p);
  }
  // Users beyond the source's count are marked here and removed by DeleteMarked.
  for (int i = srcCount; i < GetCount(); ++i) SetDeleteMark(i, 1);
  DeleteMarked();
  Reindex();
  // The active user is copied after DeleteMarked, so the validation in that call cannot clear the
  // copied name.
  std::memcpy(m_szActiveUser, other.m_szActiveUser, sizeof(m_szActiveUser));
  m_bActiveUser = other.m_bActiveUser;
  m_nSavedCount = other.m_nSavedCount;
  m_wSavedCrc = other.m_wSavedCrc;
  // The report uses code 0 and states that the counts differ after the copy.
  if (GetCount() != srcCount) g_LogFile.Report(0, "Fehler operator= User", 0, "", FALSE, FALSE);
  return *this;
}

WORD CUserList::ComputeChecksum() const {
  WORD crc = 0;
  // Crc16 is called with no data and flag 1 before the items are hashed. The items follow in list
  // order, so the same users in another order give a different value.
  Crc16(nullptr, 0, &crc, 1);
  for (const auto& item : m_pArray) item->AddToChecksum(&crc);
  return crc;
}

WORD CUserList::StoreChecksum() {
  m_nSavedCount = GetCount();
  m_wSavedCrc = ComputeChecksum();
  return m_wSavedCrc;
}

BOOL CUserList::IsModified() const {
  // The count is compared as well as the checksum.
  return (GetCount() != m_nSavedCount || ComputeChecksum() != m_wSavedCrc) ? TRUE : FALSE;
}

LPCSTR CUserList::GetShortNameAt(int position) const {
  const CUserItem* item = GetUser(position);
  // A position outside the list gives null rather than an empty name.
  return item != nullptr ? item->GetShortName() : nullptr;
}

LPCSTR CUserList::GetFullNameAt(int position) const {
  const CUserItem* item = GetUser(position);
  return item != nullptr ? item->GetFullName() : nullptr;
}
