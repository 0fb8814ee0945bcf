#pragma once
// The base of the program's data tables: look, columns from a column set with
// the widths written back when the user drags a border, the shared context
// menu with copy, paste and fill-column inside the table, a small command
// framework that applies a menu command to one cell per row, and an update
// lock that keeps commands away while the table is refilled or after a fill
// failed.

#include <wx/font.h>

#include <string>
#include <vector>

#include "grid/ugctrl.h"

class CGridCol;
class CGridColInfo;
class wxWindow;

// Context-menu commands of the tables.
constexpr UINT ID_GRID_UPDATE = 5000;
constexpr UINT ID_GRID_USER_ADD = 5001;
constexpr UINT ID_GRID_USER_DELETE_MARKED = 5002;
constexpr UINT ID_GRID_USER_DELETE_ALL = 5003;
constexpr UINT ID_GRID_MARKED_ON = 5005;
constexpr UINT ID_GRID_ALL_OFF = 5006;
constexpr UINT ID_GRID_COPY = 5007;
constexpr UINT ID_GRID_PASTE = 5008;
constexpr UINT ID_GRID_FILL_COLUMN = 5009;
constexpr UINT ID_GRID_NUMBER = 5010;
constexpr UINT ID_GRID_RESET_MINMAX = 5011;
constexpr UINT ID_GRID_USER_SET_ACTIVE = 6000;

// Id of the in-cell editor's window.
constexpr UINT IDC_GRID_EDIT = 125;

// Flags of BuildContextMenu.
constexpr int GRID_MENU_UPDATE = 0x01;     // "Tabellen Update"
constexpr int GRID_MENU_COPY = 0x02;       // copy, paste and fill column
constexpr int GRID_MENU_SEPARATOR = 0x80;  // a separator first

// Whether an in-cell editor holding length characters takes key for a field
// that keeps at most limit: at the limit only Backspace and Delete, which
// cannot make the text longer, so that nothing typed is cut afterwards.
bool EditKeyKeepsLimit(int length, int limit, UINT key);

class MyGrid : public CUGCtrl {
 public:
  // pNotifyWnd: the window told about changes; pColInfo: the column set
  // (nullptr: a table without columns). Neither is owned.
  MyGrid(wxWindow* pNotifyWnd, CGridColInfo* pColInfo);
  ~MyGrid() override;

  // (Re)builds the columns from the column set. 0; -1 without a set.
  virtual int SetupColumns();
  // Refills the rows through FillGrid under the lock. 0.
  virtual int UpdateTable();
  // Fills the rows; negative on failure. The base has no rows to give: -1.
  virtual int FillGrid();
  virtual void LockGrid();
  // Appends the shared items (GRID_MENU_* flags) to the context menu.
  virtual void BuildContextMenu(int flags);
  // Applies a command to one cell per row; scope 0: the first selected cell
  // of each row, 1: the cell in column col, 2: the cell in column col of the
  // rows with a selected cell. 0, -1 on failure, or the non-positive answer
  // of PrepareCommand.
  virtual int ApplyMenuCommand(UINT id, int scope, int col);

  BOOL IsLocked() const { return m_bLocked ? TRUE : FALSE; }

 protected:
  // Command hooks. PrepareCommand may change scope and column; above 0 the
  // command goes on (base: 0). ApplyToCell: above 0 changed, 0 nothing done,
  // below 0 failed (base: -1). CommandDone: once after a command changed a
  // cell (base: 0).
  virtual int PrepareCommand(UINT id, int* scope, int* col);
  virtual int ApplyToCell(UINT id, int col, int row, CUGCell* cell);
  virtual int CommandDone(UINT id);

  void OnGridSetup() override;
  void OnColumnResized(int col, int* width) override;
  int OnRowHeadingResized(int* width) override;
  void OnPopupCommand(int col, int row, int section, UINT id) override;

  // Copies the text of the current cell; false when it lies outside the table.
  bool CopyCurrentCell();
  // A column's width on the screen: the user's as chosen, a default one
  // fitted to the font in use.
  int ShownWidth(const CGridCol& col) const;
  // Widens a column the user has not sized to the longest of the texts it
  // shows: names, folders and comments are the user's and of any length.
  void GrowUnsizedColumn(int pos, const CGridCol& col, const std::vector<std::string>& texts);

  wxFont m_font;
  std::string m_strEditText;  // the editor's text when editing began
  wxWindow* m_pNotifyWnd;
  CUGMenu* m_pMenu = nullptr;  // the kit's context menu, once set up with a column set
  CGridColInfo* m_pColInfo;
  std::string m_strCopy;
  int m_nCopyCol = -1;
  int m_nCopyRow = -1;
  BYTE m_bLocked = 1;
};
