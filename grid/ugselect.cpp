// The current cell and the selection. Without a window the kit keeps both
// itself; with one, the grid's own are asked.

#include <wx/grid.h>

#include <algorithm>

#include "grid/ugctrl.h"

int CUGCtrl::GetCurrentColumn() const {
  if (const wxGrid* grid = m_grid.get(); grid != nullptr && grid->GetGridCursorCol() >= 0) {
    return grid->GetGridCursorCol();
  }
  return m_curCol;
}

int CUGCtrl::GetCurrentRow() const {
  if (const wxGrid* grid = m_grid.get(); grid != nullptr && grid->GetGridCursorRow() >= 0) {
    return grid->GetGridCursorRow();
  }
  return m_curRow;
}

int CUGCtrl::GotoCell(int col, int row) {
  if (!IsDataCell(col, row)) return 1;
  if (wxGrid* grid = m_grid.get()) {
    grid->SetGridCursor(row, col);
    if (grid->GetGridCursorCol() != col || grid->GetGridCursorRow() != row) return 1;  // vetoed
    grid->MakeCellVisible(row, col);
  }
  m_curCol = col;
  m_curRow = row;
  return 0;
}

void CUGCtrl::ClearSelection() {
  m_blocks.clear();
  if (wxGrid* grid = m_grid.get()) grid->ClearSelection();
}

int CUGCtrl::SelectCell(int col, int row) { return SelectRange(col, row, col, row); }

int CUGCtrl::SelectRange(int col1, int row1, int col2, int row2) {
  if (!IsDataCell(col1, row1) || !IsDataCell(col2, row2)) return 1;
  m_blocks.push_back({std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2)});
  if (wxGrid* grid = m_grid.get()) grid->SelectBlock(row1, col1, row2, col2, true);
  return 0;
}

BOOL CUGCtrl::IsCellSelected(int col, int row, int) const {
  if (!IsDataCell(col, row)) return FALSE;
  bool any = false;
  if (const wxGrid* grid = m_grid.get()) {
    if (grid->IsInSelection(row, col)) return TRUE;
    any = grid->IsSelection();
  } else {
    for (const Block& b : m_blocks) {
      if (col >= b.col1 && col <= b.col2 && row >= b.row1 && row <= b.row2) return TRUE;
    }
    any = !m_blocks.empty();
  }
  // Without a marked block the current cell is the selection.
  return !any && col == GetCurrentColumn() && row == GetCurrentRow() ? TRUE : FALSE;
}
