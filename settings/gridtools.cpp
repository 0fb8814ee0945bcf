#include "settings/gridtools.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ini.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

namespace {

// Decimal conversion as the stored values were always read: leading blanks
// skipped, an optional sign, digits up to the first other character, no
// digits give 0. Out-of-range numbers stop at the int limits.
int ToInt(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// Next piece between commas; runs of commas count as one. Null when none is left.
char* NextPiece(char*& cursor) {
  while (*cursor == ',') ++cursor;
  if (*cursor == '\0') return nullptr;
  char* piece = cursor;
  while (*cursor != '\0' && *cursor != ',') ++cursor;
  if (*cursor == ',') *cursor++ = '\0';
  return piece;
}

}  // namespace

// ---------------------------------------------------------------------------
// CGridCol

CGridCol::CGridCol()
    : m_szTitle{},
      m_bVisible(0),
      m_bReadOnly(1),
      m_nPos(0),
      m_nWidth(50),
      m_szExtra{},
      m_nId(0),
      m_bFixed(0),
      m_bDefVisible(0),
      m_nDefWidth(50),
      m_bWidthSet(0),
      m_szFitText{} {}

void CGridCol::SetTitle(LPCSTR title) {
  if (title != nullptr) CopyFixedField(m_szTitle, sizeof m_szTitle, title);
}

void CGridCol::SetVisible(BOOL visible) {
  if (!m_bFixed) m_bVisible = visible ? 1 : 0;
}

void CGridCol::SetDefVisible(BOOL visible) {
  if (!m_bFixed) m_bDefVisible = visible ? 1 : 0;
}

void CGridCol::SetWidth(int width) {
  if (width <= 0) return;
  m_nWidth = width;
  m_bWidthSet = 1;
}

void CGridCol::UseDefaultWidth() {
  m_nWidth = m_nDefWidth;
  m_bWidthSet = 0;
}

void CGridCol::SetFitText(LPCSTR text) {
  if (text != nullptr) CopyFixedField(m_szFitText, sizeof m_szFitText, text);
}

void CGridCol::SetDefWidth(int width) {
  if (width > 0) m_nDefWidth = width;
}

int CGridCol::WriteItem(CIniDocument& doc, LPCSTR section, LPCSTR key) const {
  char value[100];
  std::snprintf(value, sizeof value, "%d, %d, %d, %s", m_nId, m_nWidth, m_bVisible ? 1 : 0, m_szTitle);
  return doc.Write(section, key, value) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// CGridColInfo

CGridColInfo::CGridColInfo()
    : m_nVisible(0), m_nCount(0), m_szName{}, m_nParsedId(0), m_nParsedWidth(0), m_nParsedVisible(0),
      m_szParsedTitle{} {}

CGridColInfo& CGridColInfo::operator=(const CGridColInfo& other) {
  if (this != &other) {
    m_nVisible = other.m_nVisible;
    m_nCount = other.m_nCount;
    for (int i = 0; i <= kMaxCols; ++i) m_cols[i] = other.m_cols[i];
  }
  return *this;
}

void CGridColInfo::SetName(LPCSTR name) {
  if (name != nullptr) CopyFixedField(m_szName, sizeof m_szName, name);
}

int CGridColInfo::CheckIndex(int index) const {
  if (m_nCount > 0 && index >= 0 && index < m_nCount) return index;
  return kRowHeading;
}

// n - 1 is formed only for n above 0: the smallest int has no predecessor.
CGridCol* CGridColInfo::GetCol(int n) { return &m_cols[n > 0 ? CheckIndex(n - 1) : kRowHeading]; }

const CGridCol* CGridColInfo::GetCol(int n) const { return &m_cols[n > 0 ? CheckIndex(n - 1) : kRowHeading]; }

int CGridColInfo::AddColumn(int mode, int id, LPCSTR title, int width, BOOL readOnly) {
  int index;
  if (mode == 0) {
    if (m_nCount >= kMaxCols) return REPORT(-1, (std::string(m_szName) + " - Spaltensatz voll (20 Spalten)").c_str());
    index = m_nCount++;
  } else if (mode == 1) {
    index = kRowHeading;
  } else {
    return REPORT(-1, (std::string(m_szName) + " - Spaltenart " + std::to_string(mode) + " unbekannt").c_str());
  }
  CGridCol& col = m_cols[index];
  if (width != 0) {
    col.SetWidth(width);
    col.SetDefWidth(width);
  }
  if (width > 0) col.UseDefaultWidth();
  col.SetTitle(title);
  col.SetId(id);
  col.SetReadOnly(readOnly);
  col.SetVisible(TRUE);
  col.SetDefVisible(TRUE);
  col.SetPos(index);
  return 0;
}

void CGridColInfo::ResetToDefaults() {
  for (int i = 0; i < kMaxCols; ++i) {
    m_cols[i].UseDefaultWidth();
    m_cols[i].SetVisible(m_cols[i].GetDefVisible());
  }
}

int CGridColInfo::Renumber() {
  int pos = 0;
  for (int i = 0; i < m_nCount; ++i) {
    if (m_cols[i].IsVisible()) m_cols[i].SetPos(pos++);
  }
  m_nVisible = pos;
  return pos;
}

int CGridColInfo::FindById(int id) const {
  if (id == 0) return REPORT(-1, "Spalten-Id 0 gesucht");
  for (int i = 0; i < m_nCount; ++i) {
    if (m_cols[i].IsVisible() && m_cols[i].GetId() == id) return i + 1;
  }
  return 0;
}

int CGridColInfo::FindByPos(int pos) const {
  for (int i = 0; i < m_nCount; ++i) {
    if (m_cols[i].IsVisible() && m_cols[i].GetPos() == pos) return i + 1;
  }
  return 0;
}

int CGridColInfo::GetIdAtPos(int pos) const {
  int n = FindByPos(pos);
  return n > 0 ? m_cols[n - 1].GetId() : 0;
}

int CGridColInfo::FindByTitle(LPCSTR title) const {
  if (title == nullptr || title[0] == '\0') return REPORT(-1, "Spaltentitel leer gesucht");
  for (int i = 0; i < m_nCount; ++i) {
    if (m_cols[i].IsVisible() && std::strcmp(m_cols[i].GetTitle(), title) == 0) return i + 1;
  }
  return 0;
}

int CGridColInfo::FindByName(LPCSTR name) const {
  if (name == nullptr) return REPORT(-1, "Spaltentitel leer gesucht");
  return FindByTitle(name);
}

// The setters by id leave the set alone when no visible column has the id:
// falling back to the row heading would give it a column's width.
CGridCol* CGridColInfo::ColById(int id) {
  int n = FindById(id);
  return n > 0 ? &m_cols[n - 1] : nullptr;
}

void CGridColInfo::SetVisibleById(int id, BOOL visible) {
  if (CGridCol* col = ColById(id)) col->SetVisible(visible);
}

void CGridColInfo::SetWidthById(int id, int width) {
  if (CGridCol* col = ColById(id)) col->SetWidth(width);
}

void CGridColInfo::SetFixedById(int id, BOOL fixed) {
  if (CGridCol* col = ColById(id)) col->SetFixed(fixed);
}

void CGridColInfo::SetFitTextById(int id, LPCSTR text) {
  if (CGridCol* col = ColById(id)) col->SetFitText(text);
}

void CGridColInfo::SetPosById(int id, int pos) {
  if (CGridCol* col = ColById(id)) col->SetPos(pos);
}

void CGridColInfo::SetReadOnlyById(int id, BOOL readOnly) {
  if (CGridCol* col = ColById(id)) col->SetReadOnly(readOnly);
}

int CGridColInfo::ParseItem(LPCSTR line) {
  if (line == nullptr) return -1;
  char work[100];
  CopyFixedField(work, sizeof work, line);
  if (work[0] == '\0') return -2;

  char* cursor = work;
  char* piece = NextPiece(cursor);
  if (piece == nullptr) return -3;
  m_nParsedId = ToInt(piece);
  piece = NextPiece(cursor);
  if (piece == nullptr) return -4;
  m_nParsedWidth = ToInt(piece);
  piece = NextPiece(cursor);
  if (piece == nullptr) return -5;
  m_nParsedVisible = ToInt(piece);
  piece = NextPiece(cursor);
  if (piece == nullptr) return -6;
  CopyFixedField(m_szParsedTitle, sizeof m_szParsedTitle, piece);
  return 0;
}

int CGridColInfo::SaveToIni(LPCSTR file) {
  if (file == nullptr) return REPORT(-1, "Optionsfile Name fehlt");
  if (m_szName[0] == '\0') return REPORT(-3, "Spaltensatz ohne Namen");
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(file);
  if (loaded != CIniDocument::kLoaded && loaded != CIniDocument::kMissing) {
    return REPORT(-4, ("Optionsfile " + std::string(file) + " " + doc.GetFailureText()).c_str());
  }
  const int rc = SaveToIni(doc);
  if (rc != 0) return rc;
  if (doc.IsModified() && !doc.Save(file)) {
    return REPORT(-4, ("Optionsfile " + std::string(file) + " " + doc.GetSaveFailureText()).c_str());
  }
  return 0;
}

int CGridColInfo::SaveToIni(CIniDocument& doc) {
  if (m_szName[0] == '\0') return REPORT(-3, "Spaltensatz ohne Namen");
  auto refused = [this](LPCSTR key) {
    return std::string("Optionsfile [") + m_szName + "] " + key + " nicht schreibbar (Zeilenumbruch)";
  };
  char key[32];
  for (int i = 0; i < m_nCount; ++i) {
    std::snprintf(key, sizeof key, "Item-%d", i + 1);
    if (m_cols[i].WriteItem(doc, m_szName, key) != 0) return REPORT(-4, refused(key).c_str());
  }
  if (m_cols[kRowHeading].WriteItem(doc, m_szName, "Item-0") != 0) return REPORT(-4, refused("Item-0").c_str());
  return 0;
}

int CGridColInfo::LoadFromIni(LPCSTR file) {
  if (file == nullptr) return REPORT(-1, "Optionsfile Name fehlt");
  if (!FileExists(file)) return REPORT(-2, ("Optionsfile " + std::string(file) + " nicht gefunden").c_str());
  if (m_szName[0] == '\0') return REPORT(-3, "Spaltensatz ohne Namen");
  CIniDocument doc;
  if (doc.Load(file) != CIniDocument::kLoaded) {
    return REPORT(-4, ("Optionsfile " + std::string(file) + " " + doc.GetFailureText()).c_str());
  }
  return LoadFromIni(doc);
}

int CGridColInfo::LoadFromIni(const CIniDocument& doc) {
  if (m_szName[0] == '\0') return REPORT(-3, "Spaltensatz ohne Namen");
  char key[32];
  char value[100];
  for (int i = 1; i <= m_nCount; ++i) {
    std::snprintf(key, sizeof key, "Item-%d", i);
    doc.GetString(m_szName, key, "", value, sizeof value);
    if (ParseItem(value) == 0) {
      if (CGridCol* col = ColById(m_nParsedId); col != nullptr && m_nParsedWidth != col->GetDefWidth()) {
        col->SetWidth(m_nParsedWidth);
      }
      SetVisibleById(m_nParsedId, m_nParsedVisible != 0);
    }
  }
  // The row heading is addressed directly: it has no id of its own.
  doc.GetString(m_szName, "Item-0", "", value, sizeof value);
  if (ParseItem(value) == 0) {
    CGridCol& heading = m_cols[kRowHeading];
    if (m_nParsedWidth != heading.GetDefWidth()) heading.SetWidth(m_nParsedWidth);
    heading.SetVisible(m_nParsedVisible != 0);
  }
  Renumber();
  return 0;
}
