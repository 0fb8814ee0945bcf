/*
 * Lists measurement channels in a grid, one row per channel chosen by the table mode, and lets the
 * user switch channels on or off and edit some of their fields. SelectChanRows marks the rows and
 * FillGrid stores a pointer to each row's channel in every cell of that row. OnFetchCell then
 * reads texts and colours from the channel every time a cell is drawn, so the grid keeps no copy
 * of them. The window-free functions at the top decide texts, colours, tool tips, edit limits,
 * read-only flags and R0 checks, and the grid handlers call them. SetupColumns must run before
 * FillGrid, and FillGrid repeats the read-only pass and widens the text columns.
 */
#include "app/dialogs/gridresultchan.h"

#include <wx/textctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs/decimaltext.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "platform/msgbox.h"
#include "settings/gridtools.h"
#include "settings/proginifile.h"
#include "tools_source/logfile.h"
#include "tools_source/pathcheck.h"
#include "tools_source/strtools.h"

// ---- What the table shows, without a window ----

int SelectChanRows(CMeasChanList& list, int mode) {
  // Marks left by an earlier selection are cleared first, so that NextMarked in FillGrid sees only
  // this mode's channels; setup mode counts every channel and marks none, because FillGrid reads
  // its rows with GetAt.
  list.UnmarkAll();
  if (mode == CHANGRID_SETUP) return list.GetCount();
  // The start/stop table uses two filters: enabled and stopped channels, and enabled channels that
  // are running for the own user.
  if (mode == CHANGRID_START) {
    list.MarkByFilter(MARK_ENABLED | MARK_STOPPED);
    list.MarkByFilter(MARK_ENABLED | MARK_RUNNING | MARK_OWN_USER);
  } else {
    // The result mode, and any other mode value, lists every enabled channel.
    list.MarkByFilter(MARK_ENABLED);
  }
  return list.CountMarked();
}

LPCSTR ChanCellText(CMeasChan& chan, int id) {
  // Ids outside CHANCOL_NAME .. CHANCOL_R0 give nullptr, so OnFetchCell leaves that cell as it is.
  if (id < CHANCOL_NAME || id > CHANCOL_R0) return nullptr;
  return chan.GetColumnText(id);
}

BOOL ChanCellBackColor(const CMeasChan& chan, int id, COLORREF* color) {
  if (id == CHANCOL_ONOFF) {
    // Red: it runs, but its file takes no more records, or its disk does not
    // answer or has not kept pace for long; stopped, while its last values
    // wait for such a disk.
    if (!chan.IsRunning()) {
      *color = chan.IsClosing() && (chan.IsWriteHung() || chan.IsWriteLate()) ? kChanRed : kChanWhite;
    } else {
      *color = chan.HasWriteError() || chan.IsWriteHung() || chan.IsWriteLate() ? kChanRed : kChanGreen;
    }
    return TRUE;
  }
  if (id == CHANCOL_STATUS) {
    // Green: the confirmation will start it; red: it will stop it.
    if (!chan.IsRunning() && chan.IsOn())
      *color = kChanGreen;
    else if (chan.IsRunning() && !chan.IsOn())
      *color = kChanRed;
    else
      *color = kChanWhite;
    return TRUE;
  }
  // No colour is written for other ids, and the caller keeps the cell's own background.
  return FALSE;
}

// Columns not listed here get nullptr, so OnCellToolTip reports no tip.
LPCSTR ChanToolTip(int id) {
  switch (id) {
    case CHANCOL_NAME:
      return "Kanalname";
    case CHANCOL_STATUS:
      return "Status";
    case CHANCOL_TEMP:
      return "Ergebnis";
    case CHANCOL_USER:
      return "User";
    case CHANCOL_COUNT:
      return "Messungen";
    case CHANCOL_STARTTIME:
      return "Startzeit";
    case CHANCOL_FILENAME:
      return "Datenfile";
    default:
      return nullptr;
  }
}

BOOL IsChanEditId(int id) {
  // R0 is editable, but ChanEditLimit gives it 0, so OnEditKey accepts any key for it and
  // OnEditEnd checks the value instead.
  return id == CHANCOL_NAME || id == CHANCOL_COMMENT || id == CHANCOL_FILENAME || id == CHANCOL_R0;
}

int ChanEditLimit(int id) {
  switch (id) {
    case CHANCOL_NAME: return CHANPARA_NAME_SIZE - 1;
    case CHANCOL_COMMENT: return CHANPARA_COMMENT_SIZE - 1;
    case CHANCOL_FILENAME: return MAX_PATH - 1;
    default: return 0;
  }
}

// Columns named by the admin check become read-only for non-admins, and the file name column
// becomes read-only under the lock. A running channel overrides everything except the action
// column. Example: running, admin, CHANCOL_NAME gives TRUE; stopped, non-admin, CHANCOL_COMMENT
// with a writable flag gives FALSE.
BOOL ChanCellReadOnly(int id, BOOL recordReadOnly, BOOL admin, BOOL fileNameLock, BOOL running) {
  BOOL base = recordReadOnly;
  if (id == CHANCOL_NAME || id == CHANCOL_ENABLED || id == CHANCOL_R0) {
    if (!admin) base = TRUE;
  } else if (id == CHANCOL_FILENAME) {
    if (fileNameLock) base = TRUE;
  }
  // A running channel keeps its settings; only its switch stays free.
  if (running && id != CHANCOL_ACTION) return TRUE;
  // Any non-zero BOOL comes back as exactly TRUE.
  return base ? TRUE : FALSE;
}

BOOL ParseR0Text(LPCSTR text, double* value) {
  double v = 0.0;
  // A null text, an unparsable text, zero and negative values are all refused. Example: "100,5" is
  // accepted, while "0" and "-3" are not; the result is first kept in a local, so *value changes
  // only on success.
  if (text == nullptr || !ParseDecimalText(text, &v) || v <= 0.0) return FALSE;
  *value = v;
  return TRUE;
}

std::string R0InputMessage(LPCSTR text) {
  // A null text is shown as an empty pair of quotes.
  return StrFormat("Ungültiger Wert für R0: \"%s\"\nBitte eine positive Zahl eingeben, z.B. 100 oder 100,5.",
                   text != nullptr ? text : "");
}

std::string R0StoreMessage(LPCSTR text) {
  return StrFormat(
      "Wert für R0 nicht speicherbar: \"%s\"\nR0 wird mit sechs Nachkommastellen gespeichert. Bitte einen Wert "
      "von 0,000001 bis unter 1e92 mit höchstens sechs Nachkommastellen eingeben.",
      text != nullptr ? text : "");
}

// ---- The table ----

namespace {

// Undoes the cast FillGrid uses when it stores the channel pointer as the cell's integer
// parameter; a cell that has none gives nullptr.
CMeasChan* ChanOf(const CUGCell& cell) { return reinterpret_cast<CMeasChan*>(cell.GetParam()); }

// Grid position of the shown column with that id; -1 when it is not shown.
int ShownPos(const CGridColInfo* cols, int id, int gridCols) {
  // FindById gives a 1-based index, with less than 1 for not found, and GetPos takes a 0-based
  // one. Example: an id found at index 3 is looked up with GetPos(2). A position outside 0 ..
  // gridCols-1 counts as not shown.
  if (cols == nullptr) return -1;
  const int index = cols->FindById(id);
  if (index < 1) return -1;
  const int pos = cols->GetPos(index - 1);
  return pos >= 0 && pos < gridCols ? pos : -1;
}

}  // namespace

// The list stays the host's; the grid only keeps its pointer.
CGridResultChan::CGridResultChan(wxWindow* pParent, CGridColInfo* pColInfo, int nMode, CMeasChanList* pChanList)
    : MyGrid(pParent, pColInfo), m_nMode(nMode), m_pChanList(pChanList) {}

CGridResultChan::~CGridResultChan() = default;

CMeasChan* CGridResultChan::GetRowChan(int col, int row) const {
  // The check excludes the row heading column (-1) and positions beyond the grid before the stored
  // cell is read.
  if (col < 0 || row < 0 || col >= GetColumnCount() || row >= GetRowCount()) return nullptr;
  CUGCell cell;
  GetStoredCell(col, row, &cell);
  return ChanOf(cell);
}

int CGridResultChan::SetupColumns() {
  if (m_pColInfo == nullptr) return -1;
  // The shared column setup runs first; the defaults set below override it for the check box and
  // text columns.
  MyGrid::SetupColumns();
  const int cols = GetColumnCount();
  CUGCell cell;
  const struct {
    int id;
    DWORD style;
  } boxes[] = {{CHANCOL_ENABLED, UGCT_CHECKBOXCHECKMARK | UGCT_CHECKBOX3DRECESS},
               {CHANCOL_ACTION, UGCT_CHECKBOXCHECKMARK | UGCT_CHECKBOX3DRECESS | UGCT_CHECKBOXUSEALIGN}};
  // The enabled column gets a plain check box; the action column also uses the cell alignment for
  // its check box.
  for (const auto& box : boxes) {
    const int pos = ShownPos(m_pColInfo, box.id, cols);
    if (pos < 0) continue;
    GetColumnDefault(pos, &cell);
    cell.SetCellType(UGCT_CHECKBOX);
    cell.SetCellTypeStyle(box.style);
    SetColumnDefault(pos, &cell);
  }
  // The free-text columns are aligned left.
  for (int id : {CHANCOL_FILENAME, CHANCOL_DATADIR, CHANCOL_COMMENT}) {
    const int pos = ShownPos(m_pColInfo, id, cols);
    if (pos < 0) continue;
    GetColumnDefault(pos, &cell);
    cell.SetAlignment(UG_ALIGNLEFT | UG_ALIGNVCENTER);
    SetColumnDefault(pos, &cell);
  }
  return 0;
}

int CGridResultChan::FillGrid() {
  if (m_pColInfo == nullptr) return -1;
  if (m_pChanList == nullptr) return -2;
  // Row count and marks come together, so the loop below finds exactly as many channels as there
  // are rows.
  const int count = SelectChanRows(*m_pChanList, m_nMode);
  SetRowCount(count, TRUE);
  const int rows = GetRowCount();
  // An empty table returns before the read-only pass; that pass would do nothing without rows
  // anyway.
  if (rows < 1) return 0;
  const int cols = GetColumnCount();
  if (cols < 1) return REPORT(-4, "");

  CUGCell cell;
  // Row 0 takes the column set's read-only flag of each visible column; the loop stops at the
  // first visible column whose position lies outside the grid.
  for (int i = 0; i < m_pColInfo->GetCount(); ++i) {
    if (!m_pColInfo->IsVisible(i)) continue;
    const int pos = m_pColInfo->GetPos(i);
    if (pos < 0 || pos >= cols) break;
    GetStoredCell(pos, 0, &cell);
    cell.SetReadOnly(m_pColInfo->IsReadOnly(i));
    SetStoredCell(pos, 0, &cell);
  }

  // Measured on the font once, not for every row.
  const int headingWidth = ShownWidth(*m_pColInfo->GetCol(0));
  for (int r = 0; r < rows; ++r) {
    // Setup rows use the 1-based positions 1 .. rows; the other modes walk the marked channels,
    // and passing true on the first row restarts that walk at the first marked channel. Running
    // out of channels early returns -2.
    CMeasChan* chan = m_nMode == CHANGRID_SETUP ? m_pChanList->GetAt(r + 1) : m_pChanList->NextMarked(r == 0);
    if (chan == nullptr) return REPORT(-2, "");
    // Setup rows are numbered 1, 2, 3 ...; the other tables head each row with its channel's name.
    const std::string heading = m_nMode == CHANGRID_SETUP ? StrFormat("%d", r + 1) : std::string(chan->GetName());
    SetCellText(-1, r, heading.c_str());
    SetRowHeadingWidth(headingWidth);
    for (int c = 0; c < cols; ++c) {
      GetStoredCell(c, r, &cell);
      // Every cell of the row gets the pointer, including the cells OnFetchCell writes no text
      // into, so GetRowChan works in any column.
      cell.SetParam(reinterpret_cast<std::intptr_t>(chan));
      SetStoredCell(c, r, &cell);
    }
  }
  // New rows start from the column set's flags: a running channel must not
  // become editable until the host thinks of the pass again.
  UpdateReadOnly(m_bFileNameLock);
  GrowTextColumns();
  return 0;
}

void CGridResultChan::GrowTextColumns() {
  if (m_pColInfo == nullptr) return;
  const int rows = GetRowCount();
  const int cols = GetColumnCount();
  // The row headings name the channels in the result and start tables.
  std::vector<std::string> headings;
  // The headings were set in FillGrid, so their stored texts are measured here.
  for (int r = 0; r < rows; ++r) headings.emplace_back(GetCellText(-1, r));
  GrowUnsizedColumn(-1, *m_pColInfo->GetCol(0), headings);
  // The run state too: a disk that does not answer has the longest text.
  for (int id : {CHANCOL_NAME, CHANCOL_USER, CHANCOL_FILENAME, CHANCOL_DATADIR, CHANCOL_COMMENT, CHANCOL_ONOFF,
                 CHANCOL_STATUS}) {
    const int pos = ShownPos(m_pColInfo, id, cols);
    if (pos < 0) continue;
    std::vector<std::string> texts;
    for (int r = 0; r < rows; ++r) {
      CMeasChan* chan = GetRowChan(pos, r);
      // Rows without a channel add nothing to the measured texts.
      const LPCSTR text = chan != nullptr ? ChanCellText(*chan, id) : nullptr;
      if (text != nullptr) texts.emplace_back(text);
    }
    GrowUnsizedColumn(pos, *m_pColInfo->GetCol(m_pColInfo->FindById(id)), texts);
  }
}

int CGridResultChan::UpdateReadOnly(BOOL bFileNameLock) {
  // The lock is stored before any early return, so a later FillGrid reuses it even when this pass
  // does nothing.
  m_bFileNameLock = bFileNameLock;
  if (m_pColInfo == nullptr) return -1;
  const int rows = GetRowCount();
  if (rows < 1) return 0;
  const int cols = GetColumnCount();
  if (cols < 1) return REPORT(-4, "");

  // The admin flag is read once for the whole pass.
  const BOOL admin = g_ProgIniFile.IsAdmin();
  CUGCell cell;
  for (int i = 0; i < m_pColInfo->GetCount(); ++i) {
    if (!m_pColInfo->IsVisible(i)) continue;
    const int pos = m_pColInfo->GetPos(i);
    if (pos < 0 || pos >= cols) break;
    // The id is looked up by grid position, matching the column set entry i whose position this
    // is.
    const int id = m_pColInfo->GetIdAtPos(pos);
    const BOOL record = m_pColInfo->IsReadOnly(i);
    for (int r = 0; r < rows; ++r) {
      GetStoredCell(pos, r, &cell);
      const CMeasChan* chan = ChanOf(cell);
      // Cells without a channel count as stopped.
      const BOOL running = chan != nullptr && chan->IsRunning();
      cell.SetReadOnly(ChanCellReadOnly(id, record, admin, bFileNameLock, running));
      SetStoredCell(pos, r, &cell);
    }
  }
  return 0;
}

void CGridResultChan::Refresh(int how) {
  // Mode 1 widens the text columns first, so that longer texts are not cut when everything is
  // repainted; any value other than 1 or 2 does nothing.
  if (how == 1) {
    GrowTextColumns();
    RepaintAll();
  } else if (how == 2) {
    const int cols = GetColumnCount();
    // Only the measured-value columns are repainted, and OnFetchCell reads their new values from
    // the channels then.
    for (int id : {CHANCOL_STATUS, CHANCOL_TEMP, CHANCOL_MIN, CHANCOL_MAX, CHANCOL_SPAN, CHANCOL_COUNT, CHANCOL_RAW}) {
      const int pos = ShownPos(m_pColInfo, id, cols);
      if (pos >= 0) RepaintColumn(pos);
    }
  }
}

void CGridResultChan::OnFetchCell(int col, int row, CUGCell* cell) {
  // While the grid is locked no cell is filled, so no channel pointer is followed.
  if (m_bLocked || col < 0 || row < 0 || m_pColInfo == nullptr || cell == nullptr) return;
  CMeasChan* chan = ChanOf(*cell);
  if (chan == nullptr) return;
  const int id = m_pColInfo->GetIdAtPos(col);
  const LPCSTR text = ChanCellText(*chan, id);
  if (text == nullptr) return;
  cell->SetText(text);
  COLORREF color = 0;
  // Only the on/off and status columns set a colour; the others keep their default background.
  if (ChanCellBackColor(*chan, id, &color)) cell->SetBackColor(color);
}

int CGridResultChan::OnCellTypeEvent(int /*typeId*/, int col, int row, int msg, int param) {
  if (m_bLocked || m_pColInfo == nullptr || col < 0 || row < 0) return 0;
  CMeasChan* chan = GetRowChan(col, row);
  // Only a check box being set is handled; every other message returns 0.
  if (chan == nullptr || msg != UGCT_CHECKBOXSET) return 0;
  const int id = m_pColInfo->GetIdAtPos(col);
  // Switching a channel changes the status and run-state texts, so the columns are widened again
  // and the row is repainted.
  if (id == CHANCOL_ACTION) {
    chan->SetOn(param);
    GrowTextColumns();
    RepaintRow(row);
    return 1;
  }
  // The enabled check box only changes the channel and returns 0.
  if (id == CHANCOL_ENABLED) chan->SetEnabled(param != 0);
  return 0;
}

void CGridResultChan::OnCellDoubleClick(int /*col*/, int /*row*/, const wxRect& /*rect*/, const wxPoint& /*point*/,
                                        BOOL /*processed*/) {
  // OnEditBegin decides whether the current cell may be edited.
  if (!m_bLocked && GetRowCount() > 0) BeginCellEdit();
}

void CGridResultChan::OnGridChar(UINT* ch, BOOL processed) {
  if (processed || ch == nullptr) return;
  // Enter (13) and every character code from 32 upwards open the editor with that key.
  if (*ch == 13 || *ch >= 32) BeginCellEditWithKey(*ch);
}

int CGridResultChan::OnEditBegin(int col, int row, wxWindow** /*editor*/) {
  // While locked an editor could never be closed with its text.
  if (m_bLocked || m_pColInfo == nullptr) return 0;
  if (!IsChanEditId(m_pColInfo->GetIdAtPos(col))) return 0;
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  // The shown text is kept in m_strEditText when the edit starts.
  m_strEditText = cell.Text();
  return 1;
}

int CGridResultChan::OnEditKey(int col, int /*row*/, wxWindow* editor, UINT* key) {
  if (m_pColInfo == nullptr || key == nullptr) return 0;
  const int limit = ChanEditLimit(m_pColInfo->GetIdAtPos(col));
  const auto* text = dynamic_cast<wxTextCtrl*>(editor);
  // With no limit, or with an editor that is not a text control, every key is accepted.
  if (limit == 0 || text == nullptr) return 1;
  return EditKeyKeepsLimit(static_cast<int>(text->GetValue().length()), limit, *key) ? 1 : 0;
}

int CGridResultChan::OnEditEnd(int col, int row, wxWindow* editor, LPCSTR text, BOOL cancelled) {
  // A cancel changes nothing, so it always closes the editor.
  if (cancelled) return 1;
  if (m_bLocked || m_pColInfo == nullptr) return 0;
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  CMeasChan* chan = ChanOf(cell);
  if (chan == nullptr) return 0;
  const int id = m_pColInfo->GetIdAtPos(col);
  // Returning 0 leaves the editor open, so the user can correct the typed value.
  if (id == CHANCOL_R0) {
    double r0 = 0.0;
    if (!ParseR0Text(text, &r0)) {
      AfxMessageBox(R0InputMessage(text).c_str(), MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    // A value the configuration file would give back as another stays out.
    if (!CMeasChan::IsR0Storable(r0)) {
      AfxMessageBox(R0StoreMessage(text).c_str(), MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    chan->SetR0(r0);
    return 1;
  }
  if (id == CHANCOL_FILENAME) {
    // A name that the disk cannot take as typed is refused, not changed.
    std::string shown;
    const auto* edit = dynamic_cast<wxTextCtrl*>(editor);
    // An editor that is not a text control skips the path check.
    if (edit != nullptr && !PathFromWx(edit->GetValue(), &shown)) {
      pathcheck::TellUnstorablePath(shown.c_str());
      return 0;
    }
  }
  // R0 has already returned above; of the remaining columns only these three texts are written to
  // the channel, and the others only lead to the columns being widened.
  if (id == CHANCOL_NAME || id == CHANCOL_COMMENT || id == CHANCOL_FILENAME) chan->SetColumnText(id, text);
  GrowTextColumns();
  return 1;
}

void CGridResultChan::OnPopupCommand(int col, int row, int section, UINT id) {
  // The base handler runs first. The min/max reset acts on the global measurement's channel list,
  // not on m_pChanList.
  MyGrid::OnPopupCommand(col, row, section, id);
  if (id == ID_GRID_RESET_MINMAX) g_Measure.m_ChanList.ResetMinMax();
  // Channels switched on have their folder and file name now.
  if (id == ID_GRID_MARKED_ON) GrowTextColumns();
}

int CGridResultChan::OnCellToolTip(int col, int /*row*/, int /*section*/, std::string* text) {
  if (m_pColInfo == nullptr || text == nullptr) return 0;
  const LPCSTR tip = ChanToolTip(m_pColInfo->GetIdAtPos(col));
  if (tip == nullptr) return 0;
  *text = tip;
  return 1;
}

void CGridResultChan::BuildContextMenu(int /*flags*/) {
  if (m_pMenu == nullptr) return;
  // The result table gets the base menu with flag 1 plus the min/max reset; the setup and start
  // tables get the switch items and then the base menu with flag 3.
  if (m_nMode == CHANGRID_RESULT) {
    MyGrid::BuildContextMenu(1);
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_RESET_MINMAX, "Rest Min/Max Werte");
    return;
  }
  m_pMenu->AppendMenu(MF_STRING, ID_GRID_ALL_OFF, "Alle Kanäle Aus");
  m_pMenu->AppendMenu(MF_SEPARATOR);
  m_pMenu->AppendMenu(MF_STRING, ID_GRID_MARKED_ON, "Markierte Kanäle EIN");
  m_pMenu->AppendMenu(MF_SEPARATOR);
  MyGrid::BuildContextMenu(3);
}

int CGridResultChan::PrepareCommand(UINT id, int* scope, int* col) {
  // The result table has no switch commands.
  if (m_nMode == CHANGRID_RESULT) return 0;
  // In setup the switch is the enabled flag; in the start table it is the action column, and a
  // command needs the switch column to be shown.
  const int switchId = m_nMode == CHANGRID_SETUP ? CHANCOL_ENABLED : CHANCOL_ACTION;
  const int pos = ShownPos(m_pColInfo, switchId, GetColumnCount());
  if (pos < 0) return 0;
  *col = pos;
  if (id == ID_GRID_ALL_OFF)
    *scope = 1;  // every row
  else if (id == ID_GRID_MARKED_ON)
    *scope = 2;  // rows with a selected cell
  // Other command ids leave scope untouched and still return 1.
  return 1;
}

int CGridResultChan::ApplyToCell(UINT id, int /*col*/, int row, CUGCell* cell) {
  if (m_pColInfo == nullptr) return -1;
  CMeasChan* chan = cell != nullptr ? ChanOf(*cell) : nullptr;
  if (chan == nullptr) return -2;
  // Both commands go to the mode's switch: "all off" writes FALSE and "marked on" writes TRUE.
  // Other ids only repaint the row.
  if (id == ID_GRID_ALL_OFF || id == ID_GRID_MARKED_ON) {
    const BOOL on = id == ID_GRID_MARKED_ON;
    if (m_nMode == CHANGRID_SETUP)
      chan->SetEnabled(on);
    else
      chan->SetOn(on ? 1 : 0);
  }
  RepaintRow(row);
  return 0;
}

// No work is left after a command.
int CGridResultChan::CommandDone(UINT /*id*/) { return 0; }
