// Which wx event of the grid's windows reaches which handler of the control.

#include <wx/grid.h>
#include <wx/textctrl.h>

#include "grid/ugctrl.h"

// Of two handlers for the same event of one window, the one bound later runs
// first: a press on the row headings reaches the border drag before the tip
// hides (a drag keeps the tip), a right press on the cells hides the tip
// before the menu opens.
void CUGCtrl::BindEvents() {
  wxGrid* grid = m_grid.get();
  wxWindow* cells = grid->GetGridWindow();
  wxWindow* colLabels = grid->GetGridColLabelWindow();
  wxWindow* rowLabels = grid->GetGridRowLabelWindow();
  wxWindow* corner = grid->GetGridCornerLabelWindow();

  grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CUGCtrl::OnCellLeftClick, this);
  grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CUGCtrl::OnCellLeftDClick, this);
  grid->Bind(wxEVT_GRID_SELECT_CELL, &CUGCtrl::OnSelectCell, this);
  grid->Bind(wxEVT_KEY_DOWN, &CUGCtrl::OnGridKeyDown, this);
  grid->Bind(wxEVT_CHAR, &CUGCtrl::OnGridCharEvent, this);
  grid->Bind(wxEVT_GRID_TABBING, &CUGCtrl::OnGridTabbing, this);

  grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CUGCtrl::OnRightClick, this);
  grid->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &CUGCtrl::OnRightClick, this);
  cells->Bind(wxEVT_RIGHT_DOWN, &CUGCtrl::OnGridRightDown, this);

  cells->Bind(wxEVT_MOTION, &CUGCtrl::OnGridMotion, this);
  colLabels->Bind(wxEVT_MOTION, &CUGCtrl::OnColLabelMotion, this);
  for (wxWindow* w : {cells, colLabels, rowLabels, corner}) {
    w->Bind(wxEVT_LEAVE_WINDOW, &CUGCtrl::OnPointerLeaves, this);
    for (const auto& t : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MOUSEWHEEL}) {
      w->Bind(t, &CUGCtrl::OnPointerPress, this);
    }
  }

  grid->Bind(wxEVT_GRID_COL_SIZE, &CUGCtrl::OnColSize, this);
  for (wxWindow* w : {rowLabels, corner}) {
    for (const auto& t : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) w->Bind(t, &CUGCtrl::OnRowLabelMouse, this);
    w->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CUGCtrl::OnHeadingCaptureLost, this);
  }

  for (const auto& t : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                        wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                        wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
    cells->Bind(t, &CUGCtrl::OnCellsScrolled, this);
    grid->Bind(t, &CUGCtrl::OnCellsScrolled, this);
  }
  cells->Bind(wxEVT_MOUSEWHEEL, &CUGCtrl::OnCellsWheel, this);

  wxTextCtrl* editor = m_editor.get();
  editor->Bind(wxEVT_KEY_DOWN, &CUGCtrl::OnEditorKeyDown, this);
  editor->Bind(wxEVT_CHAR_HOOK, &CUGCtrl::OnEditorCharHook, this);
  editor->Bind(wxEVT_CHAR, &CUGCtrl::OnEditorChar, this);
  editor->Bind(wxEVT_TEXT_PASTE, &CUGCtrl::OnEditorPaste, this);
  editor->Bind(wxEVT_KILL_FOCUS, &CUGCtrl::OnEditorKillFocus, this);
}
