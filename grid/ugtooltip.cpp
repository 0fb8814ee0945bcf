// Tool tips: a tip shows once the pointer rests on a cell or heading that
// has one, in a window of its own below the table, and goes when the pointer
// leaves that cell, clicks or types.

#include <wx/display.h>
#include <wx/grid.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

namespace {

// How long the pointer rests on a cell before its tip shows.
constexpr int kTipDelayMs = 500;
// Space between a tip and the table.
constexpr int kTipGap = 2;

// Placed off the table's cells, so that it never takes a click meant for a
// cell.
class TipWindow : public wxPopupWindow {
 public:
  explicit TipWindow(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_label = new wxStaticText(this, wxID_ANY, wxString(), wxPoint(4, 2));
    m_label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    // Should the pointer get there all the same, a click only hides it.
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_label)}) {
      w->Bind(wxEVT_LEFT_DOWN, &TipWindow::OnClick, this);
      w->Bind(wxEVT_RIGHT_DOWN, &TipWindow::OnClick, this);
    }
  }

  void SetText(const wxString& text) {
    m_label->SetLabel(text);
    SetClientSize(m_label->GetBestSize() + wxSize(8, 4));
  }
  wxString GetText() const { return m_label->GetLabel(); }

 private:
  void OnClick(wxMouseEvent&) { Hide(); }

  wxStaticText* m_label;
};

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

void CUGCtrl::OnGridMotion(wxMouseEvent& event) {
  event.Skip();
  wxGrid* grid = m_grid.get();
  if (grid == nullptr) return;
  const wxGridCellCoords at = grid->XYToCell(grid->CalcUnscrolledPosition(event.GetPosition()));
  const bool inside = at.GetCol() >= 0 && at.GetRow() >= 0;
  TrackToolTip(grid->GetGridWindow(), event.GetPosition(), at.GetCol(), at.GetRow(), inside);
}

// The headings have tips of their own, as the cells do.
void CUGCtrl::OnColLabelMotion(wxMouseEvent& event) {
  event.Skip();
  wxGrid* grid = m_grid.get();
  if (grid == nullptr) return;
  const int col = grid->XToCol(grid->CalcUnscrolledPosition(wxPoint(event.GetX(), 0)).x);
  TrackToolTip(grid->GetGridColLabelWindow(), event.GetPosition(), col, -1, col >= 0);
}

void CUGCtrl::TrackRowLabelTip(wxWindow* win, const wxPoint& pos) {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr) return;
  if (win == grid->GetGridCornerLabelWindow()) {
    TrackToolTip(win, pos, -1, -1, true);
  } else {
    const int row = grid->YToRow(grid->CalcUnscrolledPosition(wxPoint(0, pos.y)).y);
    TrackToolTip(win, pos, -1, row, row >= 0);
  }
}

void CUGCtrl::OnPointerLeaves(wxMouseEvent& event) {
  event.Skip();
  HideToolTip(false);
  m_tipCell = {-2, -2};
  m_tipOver = nullptr;
}

void CUGCtrl::OnPointerPress(wxMouseEvent& event) {
  event.Skip();
  HideToolTip(true);
}

void CUGCtrl::OnTipTimer(wxTimerEvent&) { ShowPendingToolTip(); }

void CUGCtrl::TrackToolTip(wxWindow* win, const wxPoint& pos, int col, int row, bool inside) {
  if (win == nullptr) return;
  m_tipPointer = win->ClientToScreen(pos);
  if (!m_toolTips) return;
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
