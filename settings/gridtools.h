#pragma once
// Column sets of the tables: which data field each grid column shows, with
// its heading, width and visibility, stored per table in the options file.

#include "platform/wintypes.h"

class CIniDocument;

// One column of a table.
class CGridCol {
 public:
  CGridCol();

  void SetTitle(LPCSTR title);
  void SetVisible(BOOL visible);
  void SetDefVisible(BOOL visible);
  // A width of the user's (dragged, pasted or stored in the options file):
  // the tables show it as it is.
  void SetWidth(int width);
  void SetDefWidth(int width);
  // Back to the default width, which the tables fit to the font in use.
  void UseDefaultWidth();
  // A text the default width must show whole besides the heading (a typical
  // cell text); not stored.
  void SetFitText(LPCSTR text);
  void SetId(int id) { m_nId = id; }
  void SetPos(int pos) { m_nPos = pos; }
  void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly ? 1 : 0; }
  void SetFixed(BOOL fixed) { m_bFixed = fixed ? 1 : 0; }

  LPCSTR GetTitle() const { return m_szTitle; }
  BYTE IsVisible() const { return m_bVisible; }
  BYTE IsReadOnly() const { return m_bReadOnly; }
  int GetPos() const { return m_nPos; }
  int GetWidth() const { return m_nWidth; }
  LPCSTR GetExtra() const { return m_szExtra; }
  int GetId() const { return m_nId; }
  BYTE IsFixed() const { return m_bFixed; }
  BYTE GetDefVisible() const { return m_bDefVisible; }
  int GetDefWidth() const { return m_nDefWidth; }
  BYTE IsWidthSet() const { return m_bWidthSet; }
  LPCSTR GetFitText() const { return m_szFitText; }

  // Writes "id, width, visible, title" under key in section of the document;
  // 0, or -1 when the document refuses the line (a line break in the title).
  int WriteItem(CIniDocument& doc, LPCSTR section, LPCSTR key) const;

 private:
  // Room for the longest heading the tables define ("Datenfile Verzeichnis").
  char m_szTitle[32];
  BYTE m_bVisible;
  BYTE m_bReadOnly;
  int m_nPos;
  int m_nWidth;
  char m_szExtra[20];
  int m_nId;
  BYTE m_bFixed;
  BYTE m_bDefVisible;
  int m_nDefWidth;
  // The default widths are pixels of the font the program was first laid
  // out with; only a width the user chose is shown unchanged.
  BYTE m_bWidthSet;
  char m_szFitText[64];
};

// The column set of one table: up to 20 columns in display order and the
// row-heading column. Lookups by id, position or title see visible columns
// only; an index or id that finds nothing reads the row-heading record.
class CGridColInfo {
 public:
  static constexpr int kMaxCols = 20;
  static constexpr int kRowHeading = kMaxCols;  // record index of the row heading

  CGridColInfo();
  // Copies the columns; the name (the section in the options file) stays.
  CGridColInfo& operator=(const CGridColInfo& other);
  CGridColInfo(const CGridColInfo&) = delete;

  void SetName(LPCSTR name);
  LPCSTR GetName() const { return m_szName; }

  // mode 0: the next column, mode 1: the row heading. 0, or -1 when all 20
  // columns are defined or the mode is unknown.
  int AddColumn(int mode, int id, LPCSTR title, int width, BOOL readOnly);
  void ResetToDefaults();
  // Gives the visible columns the grid positions 0, 1, 2 ... in order;
  // returns how many there are.
  int Renumber();

  int GetCount() const { return m_nCount; }
  int GetVisibleCount() const { return m_nVisible; }
  // 1-based; 0 or any number without a column gives the row heading.
  CGridCol* GetCol(int n);
  const CGridCol* GetCol(int n) const;

  // By 0-based record index; -1 (or any index without a column) reads the
  // row heading.
  BYTE IsVisible(int index) const { return m_cols[CheckIndex(index)].IsVisible(); }
  BYTE IsReadOnly(int index) const { return m_cols[CheckIndex(index)].IsReadOnly(); }
  int GetPos(int index) const { return m_cols[CheckIndex(index)].GetPos(); }
  int GetWidth(int index) const { return m_cols[CheckIndex(index)].GetWidth(); }
  LPCSTR GetTitle(int index) const { return m_cols[CheckIndex(index)].GetTitle(); }
  int GetId(int index) const { return m_cols[CheckIndex(index)].GetId(); }

  // 1-based index of the first visible column found, 0 when there is none,
  // -1 (with a report line) for a refused argument.
  int FindById(int id) const;
  int GetIndexById(int id) const { return FindById(id); }
  int FindByPos(int pos) const;
  int FindByTitle(LPCSTR title) const;
  int FindByName(LPCSTR name) const;
  // The id of the visible column at that grid position; 0 when there is none.
  int GetIdAtPos(int pos) const;

  // Act on the visible column with that id; without one nothing changes.
  void SetVisibleById(int id, BOOL visible);
  void SetWidthById(int id, int width);
  void SetFixedById(int id, BOOL fixed);
  void SetFitTextById(int id, LPCSTR text);
  void SetPosById(int id, int pos);
  void SetReadOnlyById(int id, BOOL readOnly);

  // Parses "id, width, visible, title" into the last parsed item; 0, or -1 to
  // -6 (null, empty, first to fourth piece missing).
  int ParseItem(LPCSTR line);
  int GetParsedId() const { return m_nParsedId; }
  int GetParsedWidth() const { return m_nParsedWidth; }
  int GetParsedVisible() const { return m_nParsedVisible; }
  LPCSTR GetParsedTitle() const { return m_szParsedTitle; }

  // Writes the set into its section of the file, which keeps everything
  // else: 0; -1 no file, -3 no name, -4 the file could not be read or
  // written, or a line was refused.
  int SaveToIni(LPCSTR file);
  // The same into a document in memory, key by key as into the file: 0; -3 no
  // name, -4 a line was refused.
  int SaveToIni(CIniDocument& doc);
  // Applies stored widths and visibility (a stored width equal to the
  // default stays the default, as every run writes all widths): 0; -1 no file name, -2 no such
  // file, -3 no name, -4 the file cannot be read (a folder, a pipe, no
  // permission; the report line names the cause).
  int LoadFromIni(LPCSTR file);
  // The same from a file read before: 0, or -3 no name.
  int LoadFromIni(const CIniDocument& doc);

 private:
  int CheckIndex(int index) const;
  CGridCol* ColById(int id);

  CGridCol m_cols[kMaxCols + 1];
  int m_nVisible;
  int m_nCount;
  char m_szName[20];
  int m_nParsedId;
  int m_nParsedWidth;
  int m_nParsedVisible;
  char m_szParsedTitle[100];
};
