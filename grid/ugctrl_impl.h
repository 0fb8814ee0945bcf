#pragma once
// What the grid kit's own files share; the tables see only grid/ugctrl.h.

#include <wx/grid.h>

#include <string>

#include "grid/wxtext.h"
#include "platform/wintypes.h"

// Space between a cell's edge and its text or check box.
constexpr int kTextMargin = 3;

// A border that can still be grabbed after the row headings were dragged narrow.
constexpr int kMinHeadingGrip = 6;

inline wxGrid::wxGridSelectionModes SelectionModeOf(int multiSelect) {
  return multiSelect == 0 ? wxGrid::wxGridSelectNone : wxGrid::wxGridSelectCells;
}

// One character between the window (Unicode) and the tables (Windows-1252).
inline UINT KeyFromWx(wxChar ch) {
  const std::string b = FromWx(wxString(ch));
  return b.size() == 1 ? static_cast<unsigned char>(b[0]) : static_cast<UINT>('?');
}

inline wxString KeyToWx(UINT key) { return ToWx(std::string(1, static_cast<char>(key & 0xFF))); }
