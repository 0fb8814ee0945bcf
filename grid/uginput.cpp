// Clicks and keys on the cells, passed on to the table as its notifications.

#include <wx/grid.h>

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
