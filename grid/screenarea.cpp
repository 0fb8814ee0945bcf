#include "grid/screenarea.h"

#include <wx/display.h>
#include <wx/window.h>

wxRect ScreenAreaOf(const wxWindow* win) {
  const int display = win != nullptr ? wxDisplay::GetFromWindow(win) : wxNOT_FOUND;
  return wxDisplay(display != wxNOT_FOUND ? static_cast<unsigned>(display) : 0u).GetClientArea();
}
