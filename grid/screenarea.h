#pragma once
// The part of the screen that a window may take: the work area of the
// display the window lies on, of the first display without a window.

#include <wx/gdicmn.h>

class wxWindow;

wxRect ScreenAreaOf(const wxWindow* win);
