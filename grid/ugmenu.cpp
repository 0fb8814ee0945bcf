// The context menu: filled by the table, opened by a right click anywhere on
// the grid, its choice handed back to the table.

#include <wx/grid.h>
#include <wx/menu.h>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

namespace {

// Menu ids handed to wx: far from the stock ids, mapped back to the table's
// own ids, so that no choice can reach a stock handler.
constexpr int kMenuBaseId = wxID_HIGHEST + 1000;

}  // namespace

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

// A cell or a heading. Grid events carry positions in the grid's client
// area, as the menu wants them.
void CUGCtrl::OnRightClick(wxGridEvent& event) { ShowContextMenu(event.GetCol(), event.GetRow(), event.GetPosition()); }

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
