#pragma once
// The application: starts the program on wxWidgets, ends it, and closes it
// when the desktop session ends.

#include <wx/app.h>
#include <wx/timer.h>

class CQuorin2010App : public wxApp {
 public:
  // The start-up; false ends the program at once.
  bool OnInit() override;
  // The end of the run: saves the options.
  int OnExit() override;

 // The desktop ends the session (log-off, shutdown): the main window closes
  // without asking, as soon as no dialog or message box is open on it.
  void EndSession();

 private:
  void OnEndSession(wxCloseEvent& event);
  bool m_started = false;
  bool m_endSession = false;
  wxTimer m_endSessionRetry;
};

wxDECLARE_APP(CQuorin2010App);
