// The grid control itself: creating its window, its look, the positions of
// its parts, repainting, and what a table that handles no notification gets.

#include "grid/ugctrl.h"

#include <wx/grid.h>

#include <algorithm>

#include "grid/templatedlg.h"
#include "grid/ugctrl_impl.h"

CUGCtrl::CUGCtrl() { m_tipTimer.Bind(wxEVT_TIMER, &CUGCtrl::OnTipTimer, this); }

CUGCtrl::~CUGCtrl() {
  m_tipTimer.Stop();
  // The host may already have destroyed the grid window with itself; when it
  // still lives, it goes with the table object.
  if (wxGrid* grid = m_grid.get()) {
    m_grid = nullptr;
    grid->Destroy();
  }
}

BOOL CUGCtrl::AttachToControl(wxWindow* pParent, UINT nId) {
  if (pParent == nullptr || m_grid) return FALSE;
  wxWindow* placeholder = pParent->FindWindow(WxIdOf(static_cast<int>(nId)));
  if (placeholder == nullptr || placeholder == pParent) return FALSE;
  wxWindow* container = placeholder->GetParent();
  if (container == nullptr) return FALSE;
  // The grid takes the placeholder's place, size and id; the placeholder
  // stays hidden under a fresh id so that nothing finds it instead.
  const wxRect rect = placeholder->GetRect();
  const wxWindowID id = placeholder->GetId();
  placeholder->Hide();
  placeholder->SetId(wxWindow::NewControlId());
  Create(container, id, rect, pParent->GetFont());
  m_grid->MoveAfterInTabOrder(placeholder);
  OnGridSetup();
  return TRUE;
}

BOOL CUGCtrl::CreateGrid(wxWindow* pParent, const wxRect& rect) {
  if (pParent == nullptr || m_grid) return FALSE;
  Create(pParent, wxID_ANY, rect, pParent->GetFont());
  OnGridSetup();
  return TRUE;
}

void CUGCtrl::Create(wxWindow* parent, wxWindowID id, const wxRect& rect, const wxFont& font) {
  auto* grid = new wxGrid(parent, id, rect.GetPosition(), rect.GetSize(), wxWANTS_CHARS | wxBORDER_SUNKEN);
  m_grid = grid;
  AttachTable(grid);
  // The kit opens its own editor only when the table asks for it.
  grid->EnableEditing(false);
  grid->EnableDragRowSize(false);
  grid->EnableDragColMove(false);
  grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  grid->SetRowLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  grid->SetCornerLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  InstallRenderer(grid);
  grid->SetRowLabelSize(std::max(m_rowHeadingWidth, kMinHeadingGrip));
  grid->SetDefaultRowSize(m_rowHeight, true);
  grid->SetDefaultColSize(m_defColWidth, true);
  if (!m_paintEnabled) grid->BeginBatch();
  SetDefaultFont(font);
  CreateEditor(grid);
  BindEvents();
}

wxGrid* CUGCtrl::GetGridWindow() const { return m_grid.get(); }

// ---------------------------------------------------------------------------
// Look and behaviour

void CUGCtrl::SetPaintEnabled(BOOL enabled) {
  const bool on = enabled != FALSE;
  if (on == m_paintEnabled) return;
  m_paintEnabled = on;
  if (wxGrid* grid = m_grid.get()) {
    if (on) {
      grid->EndBatch();
      grid->ForceRefresh();
    } else {
      grid->BeginBatch();
    }
  }
}

int CUGCtrl::SetDefaultRowHeight(int height) {
  if (height < 1 || height > 1024) return 1;
  m_rowHeight = height;
  if (wxGrid* grid = m_grid.get()) grid->SetDefaultRowSize(height, true);
  return 0;
}

int CUGCtrl::SetDefaultColumnWidth(int width) {
  if (width < 0) return 1;
  m_defColWidth = width;
  if (wxGrid* grid = m_grid.get()) {
    grid->SetDefaultColSize(width, true);
    ApplyColumnWidths();
  }
  return 0;
}

int CUGCtrl::SetCurrentCellMarking(int mode) {
  if (mode < 0 || mode > 3) return 1;
  m_marking = mode;
  return 0;
}

int CUGCtrl::SetRowHighlight(BOOL, int) { return 0; }

int CUGCtrl::SetMultiSelection(int mode) {
  m_multiSelect = mode;
  if (wxGrid* grid = m_grid.get()) grid->SetSelectionMode(SelectionModeOf(mode));
  return 0;
}

// The desktop decides how scroll bars look and follow; the settings are taken.
int CUGCtrl::SetHorzScrollMode(int) { return 0; }
int CUGCtrl::SetVertScrollMode(int) { return 0; }
int CUGCtrl::SetHorzScrollBarHeight(int height) { return height < 0 || height > 1024 ? 1 : 0; }
int CUGCtrl::SetVertScrollBarWidth(int width) { return width < 0 || width > 1024 ? 1 : 0; }

int CUGCtrl::SetRowHeadingWidth(int width) {
  if (width < 0 || width > 1024) return 1;
  m_rowHeadingWidth = width;
  if (wxGrid* grid = m_grid.get()) grid->SetRowLabelSize(std::max(width, kMinHeadingGrip));
  return 0;
}

int CUGCtrl::GetRowHeadingWidth() const { return m_rowHeadingWidth; }

void CUGCtrl::ArrangeParts() {
  if (wxGrid* grid = m_grid.get(); grid != nullptr && m_paintEnabled) grid->ForceRefresh();
  PlaceEditor();
}

// ---------------------------------------------------------------------------
// Positions

bool CUGCtrl::IsValidCell(int col, int row) const { return col >= -1 && col < m_cols && row >= -1 && row < m_rows; }

bool CUGCtrl::IsDataCell(int col, int row) const { return col >= 0 && col < m_cols && row >= 0 && row < m_rows; }

int CUGCtrl::SectionOf(int col, int row) const {
  if (col < 0 && row < 0) return UG_SECTION_CORNER;
  if (row < 0) return UG_SECTION_TOP_HEADING;
  if (col < 0) return UG_SECTION_SIDE_HEADING;
  return UG_SECTION_GRID;
}

wxRect CUGCtrl::ShownCellRect(int col, int row) const {
  const wxGrid* grid = m_grid.get();
  if (grid == nullptr) return wxRect();
  wxRect rect = grid->CellToRect(row, col);
  rect.SetPosition(grid->CalcScrolledPosition(rect.GetPosition()));
  return rect;
}

wxPoint CUGCtrl::ToCellWindow(const wxPoint& gridPos) const {
  const wxGrid* grid = m_grid.get();
  if (grid == nullptr) return gridPos;
  return grid->GetGridWindow()->ScreenToClient(grid->ClientToScreen(gridPos));
}

// ---------------------------------------------------------------------------
// Repaint

void CUGCtrl::RepaintAll() {
  if (wxGrid* grid = m_grid.get(); grid != nullptr && m_paintEnabled) grid->ForceRefresh();
}

void CUGCtrl::RepaintCell(int col, int row) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || !m_paintEnabled || !IsValidCell(col, row)) return;
  if (col < 0 && row < 0) {
    grid->GetGridCornerLabelWindow()->Refresh();
  } else if (row < 0) {
    grid->GetGridColLabelWindow()->Refresh();
  } else if (col < 0) {
    grid->GetGridRowLabelWindow()->Refresh();
  } else {
    grid->RefreshBlock(row, col, row, col);
  }
}

void CUGCtrl::RepaintRow(int row) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || !m_paintEnabled || row < -1 || row >= m_rows) return;
  if (row < 0) {
    grid->GetGridColLabelWindow()->Refresh();
    return;
  }
  if (m_cols > 0) grid->RefreshBlock(row, 0, row, m_cols - 1);
  grid->GetGridRowLabelWindow()->Refresh();
}

void CUGCtrl::RepaintColumn(int col) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || !m_paintEnabled || col < -1 || col >= m_cols) return;
  if (col < 0) {
    grid->GetGridRowLabelWindow()->Refresh();
    return;
  }
  if (m_rows > 0) grid->RefreshBlock(0, col, m_rows - 1, col);
  grid->GetGridColLabelWindow()->Refresh();
}

// ---------------------------------------------------------------------------
// Notifications: what the kit does when a table does not handle them.

int CUGCtrl::OnCellTypeEvent(int, int, int, int, int) { return 1; }
void CUGCtrl::OnColumnResized(int, int*) {}
int CUGCtrl::OnRowHeadingResized(int*) { return 1; }
void CUGCtrl::OnCellDoubleClick(int, int, const wxRect&, const wxPoint&, BOOL) {}
void CUGCtrl::OnGridChar(UINT*, BOOL) {}
void CUGCtrl::OnFetchCell(int, int, CUGCell*) {}
int CUGCtrl::OnEditBegin(int, int, wxWindow**) { return 1; }
int CUGCtrl::OnEditKey(int, int, wxWindow*, UINT*) { return 1; }
int CUGCtrl::OnEditEnd(int, int, wxWindow*, LPCSTR, BOOL) { return 1; }
void CUGCtrl::OnPopupCommand(int, int, int, UINT) {}
int CUGCtrl::OnCellToolTip(int, int, int, std::string*) { return 0; }
