// The table's size and cells: column defaults, stored cells, and the virtual
// table through which wx asks the control for every value when it needs it.

#include <wx/grid.h>

#include <algorithm>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

namespace {

class VirtualTable : public wxGridTableBase {
 public:
  explicit VirtualTable(CUGCtrl* ctrl) : m_ctrl(ctrl) {}

  int GetNumberRows() override { return m_ctrl->GetRowCount(); }
  int GetNumberCols() override { return m_ctrl->GetColumnCount(); }
  bool IsEmptyCell(int, int) override { return false; }
  wxString GetValue(int row, int col) override { return ToWx(m_ctrl->GetCellText(col, row)); }
  void SetValue(int row, int col, const wxString& value) override {
    m_ctrl->SetCellText(col, row, FromWx(value).c_str());
  }
  wxString GetRowLabelValue(int row) override { return ToWx(m_ctrl->GetCellText(-1, row)); }
  wxString GetColLabelValue(int col) override { return ToWx(m_ctrl->GetCellText(col, -1)); }
  wxString GetCornerLabelValue() const override { return ToWx(m_ctrl->GetCellText(-1, -1)); }
  bool CanHaveAttributes() override { return false; }

 private:
  CUGCtrl* m_ctrl;
};

// Tells the grid that its rows or columns went from old to count.
void NotifyCountChanged(wxGrid* grid, wxGridTableBase* table, wxGridTableRequest appended, wxGridTableRequest deleted,
                        int old, int count) {
  if (count > old) {
    wxGridTableMessage msg(table, appended, count - old);
    grid->ProcessTableMessage(msg);
  } else if (count < old) {
    wxGridTableMessage msg(table, deleted, count, old - count);
    grid->ProcessTableMessage(msg);
  }
}

// The cell stored under key, or a cell with nothing set.
template <typename Map, typename Key>
void CopyOrClear(const Map& cells, const Key& key, CUGCell* cell) {
  const auto it = cells.find(key);
  if (it != cells.end()) {
    *cell = it->second;
  } else {
    cell->ClearAll();
  }
}

}  // namespace

void CUGCtrl::AttachTable(wxGrid* grid) {
  m_table = new VirtualTable(this);
  grid->SetTable(m_table, true, SelectionModeOf(m_multiSelect));
}

// ---------------------------------------------------------------------------
// Size

int CUGCtrl::SetColumnCount(int count, BOOL redraw) {
  if (count < 0) return 1;
  if (m_editing && m_editCol >= count) AbandonEdit();
  const int old = m_cols;
  m_cols = count;
  std::erase_if(m_cells, [count](const auto& kv) { return kv.first.first >= count; });
  std::erase_if(m_colDefaults, [count](const auto& kv) { return kv.first >= count; });
  std::erase_if(m_colWidths, [count](const auto& kv) { return kv.first >= count; });
  std::erase_if(m_blocks, [count](const Block& b) { return std::min(b.col1, b.col2) >= count; });
  if (m_curCol >= count) m_curCol = std::max(0, count - 1);
  if (wxGrid* grid = m_grid.get()) {
    NotifyCountChanged(grid, m_table, wxGRIDTABLE_NOTIFY_COLS_APPENDED, wxGRIDTABLE_NOTIFY_COLS_DELETED, old, count);
    ApplyColumnWidths();
    if (redraw && m_paintEnabled) grid->ForceRefresh();
  }
  return 0;
}

int CUGCtrl::GetColumnCount() const { return m_cols; }

int CUGCtrl::SetRowCount(int count, BOOL redraw) {
  if (count < 0) return 1;
  if (m_editing && m_editRow >= count) AbandonEdit();
  const int old = m_rows;
  m_rows = count;
  std::erase_if(m_cells, [count](const auto& kv) { return kv.first.second >= count; });
  std::erase_if(m_blocks, [count](const Block& b) { return std::min(b.row1, b.row2) >= count; });
  if (m_curRow >= count) m_curRow = std::max(0, count - 1);
  if (wxGrid* grid = m_grid.get()) {
    const int curCol = grid->GetGridCursorCol();
    const int curRow = grid->GetGridCursorRow();
    NotifyCountChanged(grid, m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, wxGRIDTABLE_NOTIFY_ROWS_DELETED, old, count);
    // The current row moves back inside when its row went.
    if (count > 0 && curRow >= count && curCol >= 0) grid->SetGridCursor(count - 1, curCol);
    if (redraw && m_paintEnabled) grid->ForceRefresh();
  }
  return 0;
}

int CUGCtrl::GetRowCount() const { return m_rows; }

int CUGCtrl::SetColumnWidth(int col, int width) {
  if (width < 0) return 1;
  if (col == -1) return SetRowHeadingWidth(std::min(width, 1024));
  if (col < 0 || col >= m_cols) return 1;
  m_colWidths[col] = width;
  if (wxGrid* grid = m_grid.get()) grid->SetColSize(col, width);
  PlaceEditor();
  return 0;
}

int CUGCtrl::GetColumnWidth(int col) const {
  if (col == -1) return m_rowHeadingWidth;
  if (col < 0 || col >= m_cols) return 0;
  if (const wxGrid* grid = m_grid.get()) return grid->GetColSize(col);
  const auto it = m_colWidths.find(col);
  return it != m_colWidths.end() ? it->second : m_defColWidth;
}

void CUGCtrl::ApplyColumnWidths() {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr) return;
  for (const auto& [col, width] : m_colWidths) {
    if (col < grid->GetNumberCols()) grid->SetColSize(col, width);
  }
}

// ---------------------------------------------------------------------------
// Cells

int CUGCtrl::SetCellText(int col, int row, LPCSTR text) {
  if (!IsValidCell(col, row)) return 1;
  m_cells[{col, row}].SetText(text);
  return 0;
}

LPCSTR CUGCtrl::GetCellText(int col, int row) {
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  m_lastText = cell.Text();
  return m_lastText.c_str();
}

int CUGCtrl::SetColumnDefault(int col, const CUGCell* cell) {
  if (cell == nullptr || col < -1 || col >= m_cols) return 1;
  m_colDefaults[col] = *cell;
  return 0;
}

int CUGCtrl::GetColumnDefault(int col, CUGCell* cell) const {
  if (cell == nullptr || col < -1 || col >= m_cols) return 1;
  CopyOrClear(m_colDefaults, col, cell);
  return 0;
}

int CUGCtrl::GetStoredCell(int col, int row, CUGCell* cell) const {
  if (cell == nullptr || !IsValidCell(col, row)) return 1;
  CopyOrClear(m_cells, std::pair{col, row}, cell);
  return 0;
}

int CUGCtrl::SetStoredCell(int col, int row, const CUGCell* cell) {
  if (cell == nullptr || !IsValidCell(col, row)) return 1;
  m_cells[{col, row}] = *cell;
  return 0;
}

int CUGCtrl::GetDisplayCell(int col, int row, CUGCell* cell) {
  if (cell == nullptr) return 1;
  cell->ClearAll();
  if (!IsValidCell(col, row)) return 1;
  if (row >= 0) {
    const auto def = m_colDefaults.find(col);
    if (def != m_colDefaults.end()) cell->Overlay(def->second);
  }
  const auto stored = m_cells.find({col, row});
  if (stored != m_cells.end()) cell->Overlay(stored->second);
  OnFetchCell(col, row, cell);
  return 0;
}
