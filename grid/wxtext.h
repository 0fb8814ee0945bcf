#pragma once
// Text crosses between the program (Windows-1252 bytes) and wxWidgets
// (Unicode) only here. A path crosses through its form on disk, which wx
// takes for its own file access.

#include <wx/string.h>

#include <string>

// Windows-1252 bytes to a wx string.
wxString ToWx(const char* cp1252);
wxString ToWx(const std::string& cp1252);

// A wx string to Windows-1252 bytes; characters outside the code page become "?".
std::string FromWx(const wxString& text);

// A path in memory as wx hands it to the file system.
wxString PathToWx(const std::string& cp1252);
// A path from wx (a file dialog, a folder tree) in memory. False when it has
// characters that the program cannot keep; *cp1252 then shows them as "?".
bool PathFromWx(const wxString& path, std::string* cp1252);
