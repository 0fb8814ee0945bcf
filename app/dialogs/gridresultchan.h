#pragma once
// The channel table: the channels of one list as rows, the channel fields
// named by ChanColumnId as columns. One class serves three hosts: the channel
// setup dialog (mode 0), the main view (mode 1, the controller's own list)
// and the start/stop dialog (mode 2). Every data cell keeps a pointer to its
// row's channel; texts and colours are taken from the channel each time a
// cell is drawn.

#include <string>

#include "grid/gridtools.h"
#include "grid/ugcell.h"
#include "measure/qorn_measchanlist.h"
#include "platform/wintypes.h"

class CGridColInfo;
class wxWindow;

// Table modes.
constexpr int CHANGRID_SETUP = 0;
constexpr int CHANGRID_RESULT = 1;
constexpr int CHANGRID_START = 2;

constexpr COLORREF kChanGreen = RGB(0, 255, 0);
constexpr COLORREF kChanRed = RGB(255, 0, 0);
constexpr COLORREF kChanWhite = RGB(255, 255, 255);

// ---- What the table shows, without a window ----

// Marks the channels that the mode lists (mode 0: every channel, none
// marked) and returns the number of rows.
int SelectChanRows(CMeasChanList& list, int mode);
// Text of the cell of column id; nullptr for ids outside 1 .. 17.
LPCSTR ChanCellText(CMeasChan& chan, int id);
// Background of ids 2 and 3; FALSE for every other id (the cell keeps its own).
BOOL ChanCellBackColor(const CMeasChan& chan, int id, COLORREF* color);
// Tool tip of a column; nullptr for none.
LPCSTR ChanToolTip(int id);
// Columns whose text can be edited in place: 1, 11, 13, 17.
BOOL IsChanEditId(int id);
// Longest text that the in-cell editor of column id takes: what the channel
// (and so the data and configuration files) keeps; 0 for no limit.
int ChanEditLimit(int id);
// Read-only flag of a cell from the read-only pass: recordReadOnly is the
// column set's flag of the column.
BOOL ChanCellReadOnly(int id, BOOL recordReadOnly, BOOL admin, BOOL fileNameLock, BOOL running);
// R0 as typed: a positive number as ParseDecimalText reads it. FALSE for any
// other text (value untouched).
BOOL ParseR0Text(LPCSTR text, double* value);
// The message for a refused R0.
std::string R0InputMessage(LPCSTR text);
// The message for an R0 that the configuration file would not give back
// (CMeasChan::IsR0Storable).
std::string R0StoreMessage(LPCSTR text);

class CGridResultChan : public MyGrid {
 public:
  CGridResultChan(wxWindow* pParent, CGridColInfo* pColInfo, int nMode, CMeasChanList* pChanList);
  ~CGridResultChan() override;

  // Rows by mode: 0; -1 no column set; -2 no list or a channel missing;
  // -4 rows but no columns. A successful fill also runs the read-only pass
  // again with the last file-name lock, so that a rebuilt table ("Tabellen
  // Update" included) never leaves a running channel's cells editable.
  int FillGrid() override;
  // The shared columns, then the check boxes and alignments: 0; -1 no column set.
  int SetupColumns() override;
  // Sets the read-only flag of every data cell: 0; -1 no column set; -4
  // rows but no columns. The lock is remembered for later fills.
  int UpdateReadOnly(BOOL bFileNameLock);
  // 1 repaints everything; 2 the shown value columns (3, 4, 5, 6, 7, 10, 8).
  void Refresh(int how);

  int GetMode() const { return m_nMode; }
  CMeasChanList* GetChanList() const { return m_pChanList; }
  // The channel kept in a data cell; nullptr for none.
  CMeasChan* GetRowChan(int col, int row) const;

 protected:
  int OnCellTypeEvent(int typeId, int col, int row, int msg, int param) override;
  void OnCellDoubleClick(int col, int row, const wxRect& rect, const wxPoint& point, BOOL processed) override;
  void OnGridChar(UINT* ch, BOOL processed) override;
  void OnFetchCell(int col, int row, CUGCell* cell) override;
  int OnEditBegin(int col, int row, wxWindow** editor) override;
  int OnEditKey(int col, int row, wxWindow* editor, UINT* key) override;
  int OnEditEnd(int col, int row, wxWindow* editor, LPCSTR text, BOOL cancelled) override;
  void OnPopupCommand(int col, int row, int section, UINT id) override;
  int OnCellToolTip(int col, int row, int section, std::string* text) override;

  void BuildContextMenu(int flags) override;
  int ApplyToCell(UINT id, int col, int row, CUGCell* cell) override;
  int PrepareCommand(UINT id, int* scope, int* col) override;
  int CommandDone(UINT id) override;

 private:
  // Widens the row headings and the name, user, file, folder, comment and
  // run-state columns that the user has not sized to the longest text they
  // show.
  void GrowTextColumns();

  int m_nMode;
  CMeasChanList* m_pChanList;  // the host's
  BOOL m_bFileNameLock = FALSE;
};
