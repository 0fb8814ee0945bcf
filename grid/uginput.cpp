// Clicks and keys on the cells, passed on to the table as its notifications.

#include <wx/grid.h>

#include <algorithm>
#include <vector>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

void CUGCtrl::OnCellLeftClick(wxGridEvent& event) {
  // A click elsewhere ends editing first; a refused end keeps the cell.
  if (m_editing && !EndCellEdit(FALSE)) return;
  if (HitsCheckBox(event.GetCol(), event.GetRow(), event.GetPosition())) {
    ToggleCheckBox(event.GetCol(), event.GetRow());
  }
  event.Skip();
}

void CUGCtrl::OnCellLeftDClick(wxGridEvent& event) {
  const int col = event.GetCol();
  const int row = event.GetRow();
  BOOL processed = FALSE;
  if (HitsCheckBox(col, row, event.GetPosition())) processed = ToggleCheckBox(col, row);
  OnCellDoubleClick(col, row, ShownCellRect(col, row), ToCellWindow(event.GetPosition()), processed);
}

void CUGCtrl::OnSelectCell(wxGridEvent& event) {
  if (m_editing && (event.GetCol() != m_editCol || event.GetRow() != m_editRow) && !EndCellEdit(FALSE)) {
    event.Veto();
    return;
  }
  m_curCol = event.GetCol();
  m_curRow = event.GetRow();
  event.Skip();
}

void CUGCtrl::OnGridKeyDown(wxKeyEvent& event) {
  HideToolTip(true);
  if (event.GetKeyCode() == WXK_SPACE && event.GetModifiers() == wxMOD_NONE) {
    const int col = GetCurrentColumn();
    const int row = GetCurrentRow();
    CUGCell cell;
    GetDisplayCell(col, row, &cell);
    if (col >= 0 && row >= 0 && cell.GetCellType() == UGCT_CHECKBOX) {
      ToggleCheckBox(col, row);
      return;
    }
    // The grid would move on; the space is a typed character here.
    UINT ch = ' ';
    OnGridChar(&ch, FALSE);
    return;
  }
  if ((event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) &&
      event.GetModifiers() == wxMOD_NONE && !m_editing) {
    // Enter is a typed character for the table (it may open the editor),
    // not the grid's move to the next row.
    UINT ch = '\r';
    OnGridChar(&ch, FALSE);
    return;
  }
  event.Skip();
}

namespace {

// GTK moves the keyboard between controls by its own traversal, which wx's
// navigation events do not reach: the next control in the tab order of the
// table's parent takes it, after the last one the first.
void FocusNextControl(wxWindow* from, bool forward) {
  const wxWindowList& children = from->GetParent()->GetChildren();
  const std::vector<wxWindow*> order(children.begin(), children.end());
  const auto at = std::find(order.begin(), order.end(), from);
  if (at == order.end()) return;
  const std::size_t n = order.size();
  const std::size_t i = static_cast<std::size_t>(at - order.begin());
  for (std::size_t step = 1; step < n; ++step) {
    wxWindow* w = order[forward ? (i + step) % n : (i + n - step) % n];
    if (!w->IsTopLevel() && w->IsShown() && w->IsEnabled() && w->AcceptsFocusFromKeyboard()) {
      w->SetFocusFromKbd();
      return;
    }
  }
}

}  // namespace

// Tab walks the cells row by row and leaves the table after its last cell,
// Shift+Tab before its first; Ctrl+Tab leaves it from any cell, so that the
// controls beside a table are reached without a mouse.
void CUGCtrl::OnGridTabbing(wxGridEvent& event) {
  wxGrid* grid = m_grid.get();
  const bool forward = !event.ShiftDown();
  const int row = event.GetRow();
  const int col = event.GetCol();
  const int lastRow = grid->GetNumberRows() - 1;
  const int lastCol = grid->GetNumberCols() - 1;
  const bool atEdge = forward ? row >= lastRow && col >= lastCol : row <= 0 && col <= 0;
  if (event.ControlDown() || atEdge) {
    FocusNextControl(grid, forward);
  } else if (forward && col >= lastCol) {
    grid->GoToCell(row + 1, 0);
  } else if (!forward && col <= 0) {
    grid->GoToCell(row - 1, lastCol);
  } else {
    event.Skip();  // the grid's own step within the row
  }
}

void CUGCtrl::OnGridCharEvent(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  if (m_editing || ch == WXK_NONE || (ch < 0x20 && ch != '\b') ||
      (event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT))) {
    event.Skip();
    return;
  }
  UINT key = KeyFromWx(ch);
  OnGridChar(&key, FALSE);
}
