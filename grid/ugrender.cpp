// Drawing the data cells: every cell is fetched at draw time and drawn with
// its alignment and colours, check boxes in the desktop's theme, the current
// cell framed.

#include <wx/dc.h>
#include <wx/grid.h>
#include <wx/renderer.h>

#include <cstdlib>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

namespace {

// The current cell is framed, not filled, so that its own colour shows.
constexpr int kCurrentFrameWidth = 2;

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

}  // namespace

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
      DrawText(grid, attr, dc, rect, cell, text);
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
  static void DrawText(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, const CUGCell& cell,
                       const wxColour& colour) {
    dc.SetFont(attr.GetFont());
    dc.SetTextForeground(colour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxRect inner = rect;
    inner.Deflate(kTextMargin, 2);
    const wxString shown = ToWx(cell.Text());
    // A text wider than its cell keeps its beginning in sight; one that
    // starts there anyway need not be measured for it.
    int horz = HorzAlign(cell.GetAlignment());
    if (horz != wxALIGN_LEFT && dc.GetTextExtent(shown).GetWidth() > inner.GetWidth()) horz = wxALIGN_LEFT;
    grid.DrawTextRectangle(dc, shown, inner, horz, VertAlign(cell.GetAlignment()));
  }

  CUGCtrl* m_ctrl;
};

void CUGCtrl::InstallRenderer(wxGrid* grid) {
  grid->SetDefaultRenderer(new CellRenderer(this));
  grid->SetDefaultCellOverflow(false);
  // The renderer frames the current cell itself.
  grid->SetCellHighlightPenWidth(0);
  grid->SetCellHighlightROPenWidth(0);
  m_checkBoxSize = wxRendererNative::Get().GetCheckBoxSize(grid->GetGridWindow()).GetHeight();
}
