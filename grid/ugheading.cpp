// Dragging heading borders: a column's width, and the width of the row
// headings, whose border the kit drags itself.

#include <wx/grid.h>

#include <algorithm>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

namespace {

// How near the right border of the row headings a drag starts.
constexpr int kBorderZone = 4;

}  // namespace

void CUGCtrl::OnColSize(wxGridSizeEvent& event) {
  event.Skip();
  wxGrid* grid = m_grid.get();
  const int col = event.GetRowOrCol();
  if (grid == nullptr || col < 0 || col >= m_cols) return;
  const int dragged = grid->GetColSize(col);
  int width = dragged;
  OnColumnResized(col, &width);
  if (width < 0) width = dragged;
  m_colWidths[col] = width;
  if (width != dragged) grid->SetColSize(col, width);
  PlaceEditor();
}

// The row headings and the corner.
void CUGCtrl::OnRowLabelMouse(wxMouseEvent& event) {
  wxGrid* grid = m_grid.get();
  auto* win = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (grid == nullptr || win == nullptr) {
    event.Skip();
    return;
  }
  const int x = event.GetX();
  const int shown = grid->GetRowLabelSize();
  const bool onBorder = x >= shown - kBorderZone && x <= shown;
  if (event.Moving() && !m_headingDrag) TrackRowLabelTip(win, event.GetPosition());
  if (m_headingDrag) {
    if (event.Dragging() || event.Moving()) {
      grid->SetRowLabelSize(std::clamp(x, kMinHeadingGrip, 1024));
      PlaceEditor();
    } else if (event.LeftUp()) {
      m_headingDrag = false;
      if (win->HasCapture()) win->ReleaseMouse();
      int width = std::clamp(x, 0, 1024);
      OnRowHeadingResized(&width);
      m_rowHeadingWidth = std::clamp(width, 0, 1024);
      grid->SetRowLabelSize(std::max(m_rowHeadingWidth, kMinHeadingGrip));
      PlaceEditor();
    }
    return;
  }
  if (event.LeftDown() && onBorder) {
    m_headingDrag = true;
    if (!win->HasCapture()) win->CaptureMouse();
    return;
  }
  if (event.Moving()) {
    win->SetCursor(onBorder ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
    if (onBorder) return;
  }
  event.Skip();
}

void CUGCtrl::OnHeadingCaptureLost(wxMouseCaptureLostEvent&) { m_headingDrag = false; }
