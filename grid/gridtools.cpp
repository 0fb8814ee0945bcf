#include "grid/gridtools.h"

#include "settings/gridtools.h"
#include "tools_source/logfile.h"

namespace {

// The table font: "Arial" of this character-cell height.
constexpr int kFontHeight = 16;

}  // namespace

bool EditKeyKeepsLimit(int length, int limit, UINT key) { return length < limit || key == '\b' || key == 0x7F; }

MyGrid::MyGrid(wxWindow* pNotifyWnd, CGridColInfo* pColInfo) : m_pNotifyWnd(pNotifyWnd), m_pColInfo(pColInfo) {}

MyGrid::~MyGrid() = default;

void MyGrid::OnGridSetup() {
  m_font = MakeGridFont("Arial", kFontHeight, 500);
  SetDefaultFont(m_font);
  SetDefaultRowHeight(35);
  SetDefaultColumnWidth(100);
  if (m_pColInfo == nullptr) {
    SetColumnCount(0, TRUE);
    return;
  }
  SetCurrentCellMarking(3);
  SetRowHighlight(FALSE, 1);
  SetMultiSelection(1);
  SetHorzScrollMode(1);
  SetHorzScrollBarHeight(20);
  SetVertScrollMode(1);
  SetVertScrollBarWidth(21);
  SetupColumns();
  m_pMenu = GetContextMenu();
  ClearContextMenu();
  BuildContextMenu(GRID_MENU_UPDATE);
}

int MyGrid::SetupColumns() {
  if (m_pColInfo == nullptr) return REPORT(-1, "");
  const int n = m_pColInfo->Renumber();
  SetColumnCount(n, TRUE);
  SetColumnWidth(-1, ShownWidth(*m_pColInfo->GetCol(0)));
  SetCellText(-1, -1, m_pColInfo->GetTitle(-1));
  for (int i = 0; i < m_pColInfo->GetCount(); ++i) {
    if (!m_pColInfo->IsVisible(i)) continue;
    const int pos = m_pColInfo->GetPos(i);
    if (pos >= n) break;
    SetColumnWidth(pos, ShownWidth(*m_pColInfo->GetCol(i + 1)));
    SetCellText(pos, -1, m_pColInfo->GetTitle(i));
    CUGCell def;
    GetColumnDefault(pos, &def);
    def.SetAlignment(UG_ALIGNCENTER | UG_ALIGNVCENTER);
    def.SetInputMask("");
    def.SetReadOnly(m_pColInfo->IsReadOnly(i));
    SetColumnDefault(pos, &def);
  }
  ArrangeParts();
  ClearSelection();
  SetCellToolTips(TRUE);
  return 0;
}

int MyGrid::ShownWidth(const CGridCol& col) const {
  if (col.IsWidthSet()) return col.GetWidth();
  return FitColumnWidth(col.GetWidth(), kFontHeight, {col.GetTitle(), col.GetFitText()});
}

void MyGrid::GrowUnsizedColumn(int pos, const CGridCol& col, const std::vector<std::string>& texts) {
  if (col.IsWidthSet()) return;
  const int shown = GetColumnWidth(pos);
  const int width = FitColumnWidth(shown, 0, texts);
  if (width > shown) SetColumnWidth(pos, width);
}

int MyGrid::UpdateTable() {
  m_bLocked = 1;
  EnableContextMenu(TRUE);
  if (FillGrid() < 0) {
    // A failed fill leaves an empty, locked table without a menu.
    SetRowCount(0, TRUE);
    EnableContextMenu(FALSE);
  } else {
    m_bLocked = 0;
  }
  RepaintAll();
  ClearSelection();
  return 0;
}

int MyGrid::FillGrid() { return -1; }

void MyGrid::LockGrid() { m_bLocked = 1; }

void MyGrid::BuildContextMenu(int flags) {
  if (m_pMenu == nullptr) return;
  if (flags & GRID_MENU_SEPARATOR) m_pMenu->AppendMenu(MF_SEPARATOR);
  if (flags & GRID_MENU_COPY) {
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_COPY, "Inhalt der Zelle Kopieren");
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_PASTE, "Kopierten Wert einfügen");
    m_pMenu->AppendMenu(MF_SEPARATOR);
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_FILL_COLUMN, "Aktuelle Zelle auf alle Zellen dieser Spalte kopieren");
    m_pMenu->AppendMenu(MF_SEPARATOR);
  }
  if (flags & GRID_MENU_UPDATE) m_pMenu->AppendMenu(MF_STRING, ID_GRID_UPDATE, "Tabellen Update");
}

void MyGrid::OnPopupCommand(int, int, int, UINT id) {
  switch (id) {
    case ID_GRID_UPDATE:
      UpdateTable();
      break;
    case ID_GRID_COPY:
      CopyCurrentCell();
      break;
    case ID_GRID_FILL_COLUMN:
      if (CopyCurrentCell()) ApplyMenuCommand(ID_GRID_PASTE, 1, m_nCopyCol);
      break;
    default:
      ApplyMenuCommand(id, 0, 0);
      break;
  }
}

bool MyGrid::CopyCurrentCell() {
  const int col = GetCurrentColumn();
  const int row = GetCurrentRow();
  if (col < 0 || col >= GetColumnCount() || row < 0 || row >= GetRowCount()) return false;
  m_strCopy = GetCellText(col, row);
  m_nCopyCol = col;
  m_nCopyRow = row;
  return true;
}

int MyGrid::ApplyMenuCommand(UINT id, int scope, int col) {
  if (m_bLocked) return 0;
  const int rows = GetRowCount();
  const int cols = GetColumnCount();
  // Adding a user must work on an empty user list: that is how a new
  // installation gets its first user.
  const bool emptyAllowed = id == ID_GRID_USER_ADD && cols >= 1;
  if ((rows < 1 && !emptyAllowed) || cols < 1) return REPORT(-1, "");

  const int prepared = PrepareCommand(id, &scope, &col);
  if (prepared <= 0) return prepared;

  bool changed = false;
  for (int row = 0; row < rows; ++row) {
    int target = -1;
    if (scope == 0) {
      for (int c = 0; c < cols && target < 0; ++c) {
        if (IsCellSelected(c, row)) target = c;
      }
    } else if (scope == 1) {
      target = col;
    } else if (scope == 2) {
      for (int c = 0; c < cols; ++c) {
        if (IsCellSelected(c, row)) {
          target = col;
          break;
        }
      }
    }
    if (target < 0 || target >= cols) continue;
    CUGCell cell;
    GetDisplayCell(target, row, &cell);
    if (cell.IsReadOnly()) continue;
    const int applied = ApplyToCell(id, target, row, &cell);
    if (applied < 0) return -1;
    if (applied > 0) changed = true;
  }
  if (changed) CommandDone(id);
  return 0;
}

int MyGrid::PrepareCommand(UINT, int*, int*) { return 0; }

int MyGrid::ApplyToCell(UINT, int, int, CUGCell*) { return -1; }

int MyGrid::CommandDone(UINT) { return 0; }

void MyGrid::OnColumnResized(int col, int* width) {
  if (m_pColInfo == nullptr || width == nullptr) return;
  const int id = m_pColInfo->GetIdAtPos(col);
  if (id != 0) m_pColInfo->SetWidthById(id, *width);
}

int MyGrid::OnRowHeadingResized(int* width) {
  // The row heading has no id to look it up by: its record is addressed
  // directly (record 0 of the 1-based lookup).
  if (m_pColInfo != nullptr && width != nullptr) m_pColInfo->GetCol(0)->SetWidth(*width);
  return 1;
}
