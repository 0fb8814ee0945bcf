#pragma once
// A failed assertion of wxWidgets is written to the report file and the
// program goes on: a modal box in the middle of a measurement would hold the
// cycle until someone answers it.

#include <wx/debug.h>
#include <wx/string.h>

// Writes one report line with the assertion's source file, line, function,
// condition and message, counted as an error, and returns.
void ReportWxAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                       const wxString& msg);

// Makes ReportWxAssertion the handler of every wx assertion of this process;
// the handler before it.
wxAssertHandler_t InstallAssertionReport();
