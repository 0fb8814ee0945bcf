// Check-box cells: where the box sits in its cell, whether a click hits it,
// and toggling it.

#include <wx/grid.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

wxRect CUGCtrl::CheckBoxRect(const wxRect& cellRect, const CUGCell& cell) const {
  const int size = std::min({m_checkBoxSize, cellRect.GetWidth() - 2, cellRect.GetHeight() - 2});
  wxRect box(0, 0, std::max(size, 1), std::max(size, 1));
  const WORD a = cell.GetAlignment();
  const bool useAlign = (cell.GetCellTypeStyle() & UGCT_CHECKBOXUSEALIGN) != 0;
  const int left = cellRect.GetLeft() + kTextMargin;
  const int right = cellRect.GetRight() - kTextMargin - box.GetWidth() + 1;
  const int top = cellRect.GetTop() + 2;
  const int bottom = cellRect.GetBottom() - 2 - box.GetHeight() + 1;
  const int hcentre = cellRect.GetLeft() + (cellRect.GetWidth() - box.GetWidth()) / 2;
  const int vcentre = cellRect.GetTop() + (cellRect.GetHeight() - box.GetHeight()) / 2;
  if (!useAlign) {
    box.SetPosition(wxPoint(left, vcentre));
    return box;
  }
  box.x = (a & UG_ALIGNCENTER) ? hcentre : (a & UG_ALIGNRIGHT) ? right : left;
  box.y = (a & UG_ALIGNVCENTER) ? vcentre : (a & UG_ALIGNBOTTOM) ? bottom : top;
  return box;
}

wxRect CUGCtrl::CheckBoxOf(int col, int row) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || !IsDataCell(col, row)) return wxRect();
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  if (cell.GetCellType() != UGCT_CHECKBOX) return wxRect();
  return CheckBoxRect(grid->CellToRect(row, col), cell);
}

wxRect CUGCtrl::GetCheckBoxRect(int col, int row) {
  wxRect box = CheckBoxOf(col, row);
  if (box.IsEmpty()) return wxRect();
  box.SetPosition(m_grid->CalcScrolledPosition(box.GetPosition()));
  return box;
}

bool CUGCtrl::HitsCheckBox(int col, int row, const wxPoint& gridPos) {
  const wxRect box = CheckBoxOf(col, row);
  return !box.IsEmpty() && box.Contains(m_grid->CalcUnscrolledPosition(ToCellWindow(gridPos)));
}

BOOL CUGCtrl::ToggleCheckBox(int col, int row) {
  if (!IsDataCell(col, row)) return FALSE;
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  if (cell.GetCellType() != UGCT_CHECKBOX || cell.IsReadOnly()) return FALSE;
  const int state = ((std::atoi(cell.GetText()) + 1) % 2 + 2) % 2;
  const std::string text = std::to_string(state);
  SetCellText(col, row, text.c_str());
  OnCellTypeEvent(UGCT_CHECKBOX, col, row, UGCT_CHECKBOXSET, state);
  RepaintCell(col, row);
  return TRUE;
}
