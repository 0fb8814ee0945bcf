#include "grid/ugctrl.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/templatedlg.h"
#include "grid/wxtext.h"

namespace {

// Menu ids handed to wx: far from the stock ids, mapped back to the table's
// own ids, so that no choice can reach a stock handler.
constexpr int kMenuBaseId = wxID_HIGHEST + 1000;

// A border that can still be grabbed after the row headings were dragged narrow.
constexpr int kMinHeadingGrip = 6;
// How near the right border of the row headings a drag starts.
constexpr int kBorderZone = 4;

constexpr int kTextMargin = 3;

// The current cell is framed, not filled, so that its own colour shows.
constexpr int kCurrentFrameWidth = 2;

// How long the pointer rests on a cell before its tip shows.
constexpr int kTipDelayMs = 500;
// Space between a tip and the table.
constexpr int kTipGap = 2;

// The average width of the letters A-Z and a-z of Arial, per pixel of the
// character-cell height that MakeGridFont is given: the font the column
// widths were made for.
constexpr double kArialLetterPerHeight = (62138.0 / 52.0 / 2048.0) * (2048.0 / 2288.0);
// What a text needs besides its own width: the margins and the grid lines.
constexpr int kFitMargin = 2 * kTextMargin + 6;
constexpr int kMaxFitWidth = 1024;

wxColour ColourOf(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

// wx's text drawing takes wxALIGN_CENTRE for centring on either axis.
int HorzAlign(WORD a) {
  if (a & UG_ALIGNCENTER) return wxALIGN_CENTRE;
  if (a & UG_ALIGNRIGHT) return wxALIGN_RIGHT;
  return wxALIGN_LEFT;
}

int VertAlign(WORD a) {
  if (a & UG_ALIGNVCENTER) return wxALIGN_CENTRE;
  if (a & UG_ALIGNBOTTOM) return wxALIGN_BOTTOM;
  return wxALIGN_TOP;
}

// One character between the window (Unicode) and the tables (Windows-1252).
UINT KeyFromWx(wxChar ch) {
  const std::string b = FromWx(wxString(ch));
  return b.size() == 1 ? static_cast<unsigned char>(b[0]) : static_cast<UINT>('?');
}

wxString KeyToWx(UINT key) { return ToWx(std::string(1, static_cast<char>(key & 0xFF))); }

}  // namespace

wxPoint ToolTipPlace(const wxRect& tableRect, const wxSize& tip, int pointerX, const wxRect& display) {
  int x = pointerX;
  if (x + tip.GetWidth() > display.GetRight() + 1) x = display.GetRight() + 1 - tip.GetWidth();
  x = std::max(x, display.GetLeft());
  int y = tableRect.GetBottom() + 1 + kTipGap;
  if (y + tip.GetHeight() > display.GetBottom() + 1) {
    const int above = tableRect.GetTop() - kTipGap - tip.GetHeight();
    if (above >= display.GetTop()) y = above;
  }
  return wxPoint(x, y);
}

wxFont MakeGridFont(const char* face, int height, int weight) {
  // The height is that of the character cell; the em of an Arial-like face
  // is about 2048/2288 of it.
  const int em = std::max(1, static_cast<int>(std::lround(height * 2048.0 / 2288.0)));
  wxFontInfo info(wxSize(0, em));
  info.Family(wxFONTFAMILY_SWISS).FaceName(ToWx(face));
  wxFont font(info);
  font.SetNumericWeight(std::clamp(weight <= 0 ? 400 : weight, 1, 1000));
  return font;
}

// ---------------------------------------------------------------------------
// CUGMenu

BOOL CUGMenu::AppendMenu(UINT flags, UINT id, LPCSTR text) {
  Item item;
  item.separator = (flags & MF_SEPARATOR) != 0;
  if (!item.separator) {
    item.id = id;
    item.text = text != nullptr ? text : "";
  }
  m_items.push_back(std::move(item));
  return TRUE;
}

// ---------------------------------------------------------------------------
// The virtual table: every value is asked from the control when wx needs it.

class CUGCtrl::Table : public wxGridTableBase {
 public:
  explicit Table(CUGCtrl* ctrl) : m_ctrl(ctrl) {}

  int GetNumberRows() override { return m_ctrl->m_rows; }
  int GetNumberCols() override { return m_ctrl->m_cols; }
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

// ---------------------------------------------------------------------------
// The renderer of every data cell: fetches the cell at draw time.

class CUGCtrl::CellRenderer : public wxGridCellRenderer {
 public:
  explicit CellRenderer(CUGCtrl* ctrl) : m_ctrl(ctrl) {}

  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override {
    CUGCell cell;
    m_ctrl->GetDisplayCell(col, row, &cell);
    const bool current = m_ctrl->m_marking == 3 && col == grid.GetGridCursorCol() && row == grid.GetGridCursorRow();
    const bool marked = isSelected || grid.IsInSelection(row, col);
    const wxColour text = marked ? grid.GetSelectionForeground() : ColourOf(cell.GetTextColor());

    wxDCClipper clip(dc, rect);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(marked ? grid.GetSelectionBackground() : ColourOf(cell.GetBackColor())));
    dc.DrawRectangle(rect);

    if (cell.GetCellType() == UGCT_CHECKBOX) {
      const int flags = std::atoi(cell.GetText()) != 0 ? static_cast<int>(wxCONTROL_CHECKED) : 0;
      wxRendererNative::Get().DrawCheckBox(grid.GetGridWindow(), dc, m_ctrl->CheckBoxRect(rect, cell), flags);
    } else {
      dc.SetFont(attr.GetFont());
      dc.SetTextForeground(text);
      dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      wxRect inner = rect;
      inner.Deflate(kTextMargin, 2);
      const wxString shown = ToWx(cell.Text());
      // A text wider than its cell keeps its beginning in sight.
      const int horz = dc.GetTextExtent(shown).GetWidth() > inner.GetWidth() ? wxALIGN_LEFT
                                                                              : HorzAlign(cell.GetAlignment());
      grid.DrawTextRectangle(dc, shown, inner, horz, VertAlign(cell.GetAlignment()));
    }
    if (current) {
      wxRect frame = rect;
      frame.Deflate(kCurrentFrameWidth / 2);
      dc.SetPen(wxPen(text, kCurrentFrameWidth));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(frame);
    }
  }

  wxSize GetBestSize(wxGrid& grid, wxGridCellAttr&, wxDC&, int row, int col) override {
    return wxSize(grid.GetColSize(col), grid.GetRowSize(row));
  }

  wxGridCellRenderer* Clone() const override { return new CellRenderer(m_ctrl); }

 private:
  CUGCtrl* m_ctrl;
};

// ---------------------------------------------------------------------------
// The tool tip: a small window of its own, placed off the table's cells, so
// that it never takes a click meant for a cell.

class CUGCtrl::TipWindow : public wxPopupWindow {
 public:
  explicit TipWindow(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_label = new wxStaticText(this, wxID_ANY, wxString(), wxPoint(4, 2));
    m_label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    // Should the pointer get there all the same, a click only hides it.
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_label)}) {
      w->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Hide(); });
      w->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { Hide(); });
    }
  }

  void SetText(const wxString& text) {
    m_label->SetLabel(text);
    SetClientSize(m_label->GetBestSize() + wxSize(8, 4));
  }
  wxString GetText() const { return m_label->GetLabel(); }

 private:
  wxStaticText* m_label;
};

// ---------------------------------------------------------------------------
// CUGCtrl

CUGCtrl::CUGCtrl() {
  m_tipTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowPendingToolTip(); });
}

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
  m_table = new Table(this);
  grid->SetTable(m_table, true, m_multiSelect == 0 ? wxGrid::wxGridSelectNone : wxGrid::wxGridSelectCells);
  // The kit opens its own editor only when the table asks for it.
  grid->EnableEditing(false);
  grid->EnableDragRowSize(false);
  grid->EnableDragColMove(false);
  grid->SetDefaultRenderer(new CellRenderer(this));
  grid->SetDefaultCellOverflow(false);
  grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  grid->SetRowLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  grid->SetCornerLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  // The renderer frames the current cell itself.
  grid->SetCellHighlightPenWidth(0);
  grid->SetCellHighlightROPenWidth(0);
  m_checkBoxSize = wxRendererNative::Get().GetCheckBoxSize(grid->GetGridWindow()).GetHeight();
  grid->SetRowLabelSize(std::max(m_rowHeadingWidth, kMinHeadingGrip));
  grid->SetDefaultRowSize(m_rowHeight, true);
  grid->SetDefaultColSize(m_defColWidth, true);
  if (!m_paintEnabled) grid->BeginBatch();
  SetDefaultFont(font);

  auto* editor = new wxTextCtrl(grid->GetGridWindow(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_SIMPLE);
  editor->Hide();
  m_editor = editor;
  BindEvents();
}

wxGrid* CUGCtrl::GetGridWindow() const { return m_grid.get(); }

void CUGCtrl::BindEvents() {
  wxGrid* grid = m_grid.get();
  grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CUGCtrl::OnCellLeftClick, this);
  grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CUGCtrl::OnCellLeftDClick, this);
  grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CUGCtrl::OnCellRightClick, this);
  grid->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &CUGCtrl::OnLabelRightClick, this);
  grid->Bind(wxEVT_GRID_SELECT_CELL, &CUGCtrl::OnSelectCell, this);
  grid->Bind(wxEVT_GRID_COL_SIZE, &CUGCtrl::OnColSize, this);
  grid->Bind(wxEVT_KEY_DOWN, &CUGCtrl::OnGridKeyDown, this);
  grid->Bind(wxEVT_CHAR, &CUGCtrl::OnGridCharEvent, this);
  grid->GetGridWindow()->Bind(wxEVT_MOTION, &CUGCtrl::OnGridMotion, this);
  grid->GetGridColLabelWindow()->Bind(wxEVT_MOTION, &CUGCtrl::OnColLabelMotion, this);
  grid->GetGridWindow()->Bind(wxEVT_RIGHT_DOWN, &CUGCtrl::OnGridRightDown, this);
  // A tip lives only while the pointer rests on its cell.
  for (wxWindow* w : {grid->GetGridWindow(), grid->GetGridColLabelWindow(), grid->GetGridRowLabelWindow(),
                      grid->GetGridCornerLabelWindow()}) {
    w->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
      e.Skip();
      HideToolTip(false);
      m_tipCell = {-2, -2};
      m_tipOver = nullptr;
    });
    for (const auto& t : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MOUSEWHEEL}) {
      w->Bind(t, [this](wxMouseEvent& e) {
        e.Skip();
        HideToolTip(true);
      });
    }
  }
  for (wxWindow* w : {grid->GetGridRowLabelWindow(), grid->GetGridCornerLabelWindow()}) {
    w->Bind(wxEVT_MOTION, &CUGCtrl::OnRowLabelMouse, this);
    w->Bind(wxEVT_LEFT_DOWN, &CUGCtrl::OnRowLabelMouse, this);
    w->Bind(wxEVT_LEFT_UP, &CUGCtrl::OnRowLabelMouse, this);
    w->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_headingDrag = false; });
  }
  // The editor follows its cell when the cells scroll or change size.
  auto follow = [this](wxEvent& e) {
    e.Skip();
    if (wxGrid* g = m_grid.get()) g->CallAfter([this] { PlaceEditor(); });
  };
  auto followScroll = [follow](wxScrollWinEvent& e) { follow(e); };
  auto followWheel = [follow](wxMouseEvent& e) { follow(e); };
  for (const auto& t : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                        wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                        wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
    grid->GetGridWindow()->Bind(t, followScroll);
    grid->Bind(t, followScroll);
  }
  grid->GetGridWindow()->Bind(wxEVT_MOUSEWHEEL, followWheel);

  wxTextCtrl* editor = m_editor.get();
  editor->Bind(wxEVT_KEY_DOWN, &CUGCtrl::OnEditorKeyDown, this);
  // In a dialog Escape would close the dialog before the editor sees it.
  editor->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE && m_editing) {
      EndCellEdit(TRUE);
      return;
    }
    e.Skip();
  });
  editor->Bind(wxEVT_CHAR, &CUGCtrl::OnEditorChar, this);
  editor->Bind(wxEVT_TEXT_PASTE, [this](wxClipboardTextEvent&) {
    // Pasted text passes the key filter character by character.
    wxTextCtrl* ed = m_editor.get();
    wxString pasted;
    if (ed == nullptr || !wxTheClipboard->Open()) return;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
      wxTextDataObject data;
      if (wxTheClipboard->GetData(data)) pasted = data.GetText();
    }
    wxTheClipboard->Close();
    // Each accepted character goes in at once, so that the filter sees the
    // text grow and a length limit holds as it does for typed keys.
    for (wxUniChar ch : pasted) {
      if (ch < 0x20) continue;  // line breaks and tabs have no place in a cell
      UINT key = KeyFromWx(ch);
      if (DeliverEditKey(&key)) ed->WriteText(KeyToWx(key));
    }
  });
  editor->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    // Leaving the editor ends editing; a refusal keeps it open.
    if (wxTextCtrl* ed = m_editor.get()) {
      ed->CallAfter([this] {
        wxTextCtrl* ed2 = m_editor.get();
        if (m_editing && !m_ending && ed2 != nullptr && wxWindow::FindFocus() != ed2) EndCellEdit(FALSE);
      });
    }
  });
}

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

void CUGCtrl::SetDefaultFont(const wxFont& font) {
  if (!font.IsOk()) return;
  m_font = font;
  if (wxGrid* grid = m_grid.get()) {
    grid->SetDefaultCellFont(font);
    grid->SetLabelFont(font);
    if (wxTextCtrl* ed = m_editor.get()) ed->SetFont(font);
    // Column headings as high as a row of that font needs.
    wxClientDC dc(grid);
    dc.SetFont(font);
    grid->SetColLabelSize(dc.GetCharHeight() + 10);
  }
}

void CUGCtrl::SetCellEditor(wxWindow*) {}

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
  if (wxGrid* grid = m_grid.get()) {
    grid->SetSelectionMode(mode == 0 ? wxGrid::wxGridSelectNone : wxGrid::wxGridSelectCells);
  }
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

// ---------------------------------------------------------------------------
// Size of the table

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
    if (count > old) {
      wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_COLS_APPENDED, count - old);
      grid->ProcessTableMessage(msg);
    } else if (count < old) {
      wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_COLS_DELETED, count, old - count);
      grid->ProcessTableMessage(msg);
    }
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
    if (count > old) {
      wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, count - old);
      grid->ProcessTableMessage(msg);
    } else if (count < old) {
      wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, count, old - count);
      grid->ProcessTableMessage(msg);
    }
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
// The current cell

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
  if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) return 1;
  if (wxGrid* grid = m_grid.get()) {
    grid->SetGridCursor(row, col);
    if (grid->GetGridCursorCol() != col || grid->GetGridCursorRow() != row) return 1;  // vetoed
    grid->MakeCellVisible(row, col);
  }
  m_curCol = col;
  m_curRow = row;
  return 0;
}

// ---------------------------------------------------------------------------
// Cells

bool CUGCtrl::IsValidCell(int col, int row) const { return col >= -1 && col < m_cols && row >= -1 && row < m_rows; }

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
  const auto it = m_colDefaults.find(col);
  if (it != m_colDefaults.end()) {
    *cell = it->second;
  } else {
    cell->ClearAll();
  }
  return 0;
}

int CUGCtrl::GetStoredCell(int col, int row, CUGCell* cell) const {
  if (cell == nullptr || !IsValidCell(col, row)) return 1;
  const auto it = m_cells.find({col, row});
  if (it != m_cells.end()) {
    *cell = it->second;
  } else {
    cell->ClearAll();
  }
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

void CUGCtrl::ArrangeParts() {
  if (wxGrid* grid = m_grid.get(); grid != nullptr && m_paintEnabled) grid->ForceRefresh();
  PlaceEditor();
}

// ---------------------------------------------------------------------------
// Selection

void CUGCtrl::ClearSelection() {
  m_blocks.clear();
  if (wxGrid* grid = m_grid.get()) grid->ClearSelection();
}

int CUGCtrl::SelectCell(int col, int row) { return SelectRange(col, row, col, row); }

int CUGCtrl::SelectRange(int col1, int row1, int col2, int row2) {
  for (int c : {col1, col2}) {
    if (c < 0 || c >= m_cols) return 1;
  }
  for (int r : {row1, row2}) {
    if (r < 0 || r >= m_rows) return 1;
  }
  m_blocks.push_back({std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2)});
  if (wxGrid* grid = m_grid.get()) grid->SelectBlock(row1, col1, row2, col2, true);
  return 0;
}

BOOL CUGCtrl::IsCellSelected(int col, int row, int) const {
  if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) return FALSE;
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

void CUGCtrl::SetCellToolTips(BOOL on) {
  m_toolTips = on != FALSE;
  m_tipCell = {-2, -2};
  m_tipOver = nullptr;
  HideToolTip(false);
}

std::string CUGCtrl::GetToolTipText() const {
  const auto* tip = dynamic_cast<const TipWindow*>(m_tip.get());
  return tip != nullptr && tip->IsShown() ? FromWx(tip->GetText()) : std::string();
}

wxWindow* CUGCtrl::GetToolTipWindow() const {
  wxWindow* tip = m_tip.get();
  return tip != nullptr && tip->IsShown() ? tip : nullptr;
}

void CUGCtrl::ShowRestingToolTip() {
  m_tipTimer.Stop();
  ShowPendingToolTip();
}

int CUGCtrl::FitColumnWidth(int width, int designHeight, std::initializer_list<const char*> texts) const {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || !m_font.IsOk()) return width;
  wxClientDC dc(grid);
  dc.SetFont(m_font);
  int fitted = width;
  if (designHeight > 0) {
    const double letter = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").GetWidth() / 52.0;
    const double design = designHeight * kArialLetterPerHeight;
    if (letter > design) fitted = static_cast<int>(std::lround(width * letter / design));
  }
  for (const char* text : texts) {
    if (text != nullptr && *text != '\0') fitted = std::max(fitted, dc.GetTextExtent(ToWx(text)).GetWidth() + kFitMargin);
  }
  return std::min(fitted, std::max(width, kMaxFitWidth));
}

// ---------------------------------------------------------------------------
// Context menu

int CUGCtrl::SectionOf(int col, int row) const {
  if (col < 0 && row < 0) return UG_SECTION_CORNER;
  if (row < 0) return UG_SECTION_TOP_HEADING;
  if (col < 0) return UG_SECTION_SIDE_HEADING;
  return UG_SECTION_GRID;
}

UINT CUGCtrl::ShowContextMenu(int col, int row, const wxPoint& where) {
  if (!m_menuEnabled || m_menu.GetMenuItemCount() == 0) return 0;
  UINT chosen = 0;
  if (m_presenter) {
    chosen = m_presenter(m_menu, where);
  } else if (wxGrid* grid = m_grid.get()) {
    wxMenu menu;
    const auto& items = m_menu.Items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].separator) {
        menu.AppendSeparator();
      } else {
        menu.Append(kMenuBaseId + static_cast<int>(i), ToWx(items[i].text));
      }
    }
    // The choice comes back here instead of being sent as a command event.
    const int sel = grid->GetPopupMenuSelectionFromUser(menu, where);
    const int index = sel - kMenuBaseId;
    if (sel != wxID_NONE && index >= 0 && index < static_cast<int>(items.size())) chosen = items[index].id;
  }
  if (chosen != 0) OnPopupCommand(col, row, SectionOf(col, row), chosen);
  return chosen;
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
// In-cell editing

int CUGCtrl::BeginCellEdit() { return BeginCellEditWithKey(0); }

int CUGCtrl::BeginCellEditWithKey(UINT key) {
  wxGrid* grid = m_grid.get();
  wxTextCtrl* editor = m_editor.get();
  if (grid == nullptr || editor == nullptr || m_editing) return 1;
  const int col = GetCurrentColumn();
  const int row = GetCurrentRow();
  if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) return 1;
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  if (cell.IsReadOnly() || cell.GetCellType() == UGCT_CHECKBOX) return 1;
  wxWindow* editWindow = editor;
  if (OnEditBegin(col, row, &editWindow) == 0) return 1;

  m_editing = true;
  m_editCol = col;
  m_editRow = row;
  grid->MakeCellVisible(row, col);
  editor->ChangeValue(ToWx(cell.Text()));
  bool replaced = false;
  if (key >= 0x20 || key == '\b') {
    UINT k = key;
    if (DeliverEditKey(&k)) {
      editor->ChangeValue(k == '\b' ? wxString() : KeyToWx(k));
      replaced = true;
    }
  }
  PlaceEditor();
  editor->Show();
  editor->SetFocus();
  if (replaced) {
    editor->SetInsertionPointEnd();
  } else {
    editor->SelectAll();
  }
  return 0;
}

BOOL CUGCtrl::IsEditing() const { return m_editing ? TRUE : FALSE; }

wxWindow* CUGCtrl::GetEditWindow() const { return m_editing ? m_editor.get() : nullptr; }

BOOL CUGCtrl::EndCellEdit(BOOL cancel) {
  if (!m_editing) return TRUE;
  if (m_ending) return FALSE;
  wxTextCtrl* editor = m_editor.get();
  if (editor == nullptr) {
    m_editing = false;
    return TRUE;
  }
  const std::string text = FromWx(editor->GetValue());
  m_ending = true;
  const int answer = OnEditEnd(m_editCol, m_editRow, editor, text.c_str(), cancel);
  m_ending = false;
  if (answer == 0) {
    // The user stays in the editor until the table takes the text.
    if (editor->IsShown()) editor->SetFocus();
    return FALSE;
  }
  const int col = m_editCol;
  const int row = m_editRow;
  const bool hadFocus = wxWindow::FindFocus() == editor;
  AbandonEdit();
  if (!cancel) SetCellText(col, row, text.c_str());
  RepaintCell(col, row);
  if (hadFocus) {
    if (wxGrid* grid = m_grid.get()) grid->SetFocus();
  }
  return TRUE;
}

void CUGCtrl::AbandonEdit() {
  m_editing = false;
  m_editCol = m_editRow = -1;
  if (wxTextCtrl* editor = m_editor.get()) editor->Hide();
}

void CUGCtrl::PlaceEditor() {
  wxGrid* grid = m_grid.get();
  wxTextCtrl* editor = m_editor.get();
  if (!m_editing || grid == nullptr || editor == nullptr) return;
  const wxRect cell = grid->CellToRect(m_editRow, m_editCol);
  const wxPoint pos = grid->CalcScrolledPosition(cell.GetPosition());
  editor->SetSize(pos.x, pos.y, cell.GetWidth(), cell.GetHeight());
}

bool CUGCtrl::DeliverEditKey(UINT* key) {
  wxWindow* editor = m_editor.get();
  return OnEditKey(m_editCol, m_editRow, editor, key) != 0;
}

void CUGCtrl::OnEditorKeyDown(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_TAB:
      EndCellEdit(FALSE);
      return;
    case WXK_ESCAPE:
      EndCellEdit(TRUE);
      return;
    default:
      event.Skip();
  }
}

void CUGCtrl::OnEditorChar(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  if (ch == WXK_NONE || event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT)) {
    event.Skip();  // cursor keys and the editor's own shortcuts
    return;
  }
  UINT key = KeyFromWx(ch);
  const UINT typed = key;
  if (!DeliverEditKey(&key)) return;
  if (key == typed) {
    event.Skip();
  } else if (wxTextCtrl* editor = m_editor.get()) {
    editor->WriteText(KeyToWx(key));
  }
}

// ---------------------------------------------------------------------------
// Check boxes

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

wxRect CUGCtrl::GetCheckBoxRect(int col, int row) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || col < 0 || col >= m_cols || row < 0 || row >= m_rows) return wxRect();
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  if (cell.GetCellType() != UGCT_CHECKBOX) return wxRect();
  wxRect box = CheckBoxRect(grid->CellToRect(row, col), cell);
  box.SetPosition(grid->CalcScrolledPosition(box.GetPosition()));
  return box;
}

bool CUGCtrl::HitsCheckBox(int col, int row, const wxPoint& gridPos) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || col < 0 || col >= m_cols || row < 0 || row >= m_rows) return false;
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  if (cell.GetCellType() != UGCT_CHECKBOX) return false;
  // Grid events carry positions in the grid's client area.
  const wxPoint inCells = grid->GetGridWindow()->ScreenToClient(grid->ClientToScreen(gridPos));
  const wxPoint logical = grid->CalcUnscrolledPosition(inCells);
  return CheckBoxRect(grid->CellToRect(row, col), cell).Contains(logical);
}

BOOL CUGCtrl::ToggleCheckBox(int col, int row) {
  if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) return FALSE;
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

// ---------------------------------------------------------------------------
// wx events

void CUGCtrl::OnCellLeftClick(wxGridEvent& event) {
  // A click elsewhere ends editing first; a refused end keeps the cell.
  if (m_editing && !EndCellEdit(FALSE)) return;
  if (HitsCheckBox(event.GetCol(), event.GetRow(), event.GetPosition())) {
    ToggleCheckBox(event.GetCol(), event.GetRow());
  }
  event.Skip();
}

void CUGCtrl::OnCellLeftDClick(wxGridEvent& event) {
  wxGrid* grid = m_grid.get();
  const int col = event.GetCol();
  const int row = event.GetRow();
  BOOL processed = FALSE;
  if (HitsCheckBox(col, row, event.GetPosition())) processed = ToggleCheckBox(col, row);
  wxRect rect = grid->CellToRect(row, col);
  rect.SetPosition(grid->CalcScrolledPosition(rect.GetPosition()));
  const wxPoint point = grid->GetGridWindow()->ScreenToClient(grid->ClientToScreen(event.GetPosition()));
  OnCellDoubleClick(col, row, rect, point, processed);
}

// Grid events carry positions in the grid's client area, as the menu wants them.
void CUGCtrl::OnCellRightClick(wxGridEvent& event) {
  ShowContextMenu(event.GetCol(), event.GetRow(), event.GetPosition());
}

// wx sends no cell event for the blank area below the last row or right of
// the last column; the menu opens there as well, else an empty table (a new
// installation's user list) could never be given its first row.
void CUGCtrl::OnGridRightDown(wxMouseEvent& event) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr) return;
  const wxGridCellCoords at = grid->XYToCell(grid->CalcUnscrolledPosition(event.GetPosition()));
  if (at.GetRow() >= 0 && at.GetCol() >= 0) {
    event.Skip();
    return;
  }
  const wxPoint where = grid->ScreenToClient(grid->GetGridWindow()->ClientToScreen(event.GetPosition()));
  ShowContextMenu(-1, -1, where);
}

void CUGCtrl::OnLabelRightClick(wxGridEvent& event) {
  ShowContextMenu(event.GetCol(), event.GetRow(), event.GetPosition());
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

void CUGCtrl::OnGridMotion(wxMouseEvent& event) {
  event.Skip();
  wxGrid* grid = m_grid.get();
  if (grid == nullptr) return;
  const wxGridCellCoords at = grid->XYToCell(grid->CalcUnscrolledPosition(event.GetPosition()));
  const bool inside = at.GetCol() >= 0 && at.GetRow() >= 0;
  m_tipPointer = grid->GetGridWindow()->ClientToScreen(event.GetPosition());
  TrackToolTip(grid->GetGridWindow(), at.GetCol(), at.GetRow(), inside);
}

void CUGCtrl::OnColLabelMotion(wxMouseEvent& event) {
  event.Skip();
  wxGrid* grid = m_grid.get();
  if (grid == nullptr) return;
  const int col = grid->XToCol(grid->CalcUnscrolledPosition(wxPoint(event.GetX(), 0)).x);
  m_tipPointer = grid->GetGridColLabelWindow()->ClientToScreen(event.GetPosition());
  TrackToolTip(grid->GetGridColLabelWindow(), col, -1, col >= 0);
}

// The headings have tips of their own, as the cells do. A tip shows once the
// pointer rests on its cell, and goes when the pointer leaves the cell.
void CUGCtrl::TrackToolTip(wxWindow* win, int col, int row, bool inside) {
  if (!m_toolTips || win == nullptr) return;
  const std::pair<int, int> cell{col, row};
  if (cell == m_tipCell && win == m_tipOver) return;
  m_tipCell = cell;
  m_tipOver = win;
  m_tipSuppressed = false;
  HideToolTip(false);
  std::string text;
  if (inside && OnCellToolTip(col, row, SectionOf(col, row), &text) != 0 && !text.empty()) {
    m_tipText = text;
    m_tipTimer.StartOnce(kTipDelayMs);
  }
}

void CUGCtrl::HideToolTip(bool suppress) {
  m_tipTimer.Stop();
  if (suppress) m_tipSuppressed = true;
  if (!suppress) m_tipText.clear();
  if (wxWindow* tip = m_tip.get(); tip != nullptr && tip->IsShown()) tip->Hide();
}

void CUGCtrl::ShowPendingToolTip() {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || !m_toolTips || m_tipSuppressed || m_tipText.empty() || m_tipOver == nullptr) return;
  auto* tip = dynamic_cast<TipWindow*>(m_tip.get());
  if (tip == nullptr) {
    tip = new TipWindow(grid);
    m_tip = tip;
  }
  tip->SetText(ToWx(m_tipText));
  const int index = wxDisplay::GetFromWindow(grid);
  const wxRect display = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
  tip->Move(ToolTipPlace(grid->GetScreenRect(), tip->GetSize(), m_tipPointer.x, display));
  tip->Show();
}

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
  if (event.Moving() && !m_headingDrag) {
    m_tipPointer = win->ClientToScreen(event.GetPosition());
    if (win == grid->GetGridCornerLabelWindow()) {
      TrackToolTip(win, -1, -1, true);
    } else {
      const int row = grid->YToRow(grid->CalcUnscrolledPosition(wxPoint(0, event.GetY())).y);
      TrackToolTip(win, -1, row, row >= 0);
    }
  }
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
