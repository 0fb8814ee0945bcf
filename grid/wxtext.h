#pragma once
// Text crosses between the program (Windows-1252 bytes) and wxWidgets
// (Unicode) only here.

#include <wx/string.h>

#include <string>

// Windows-1252 bytes to a wx string.
wxString ToWx(const char* cp1252);
wxString ToWx(const std::string& cp1252);

// A wx string to Windows-1252 bytes; characters outside the code page become "?".
std::string FromWx(const wxString& text);
