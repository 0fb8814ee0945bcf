#pragma once
// The application: starts the program on wxWidgets, ends it, and closes it
// when the desktop session ends.

#include <wx/app.h>
#include <wx/timer.h>

#include "app/sessionend.h"

class CQuorin2010App : public wxApp {
 public:
  // The start-up. A start that ends early (second instance, no document)
  // runs no main loop but still ends through OnExit, with exit code 0.
  bool OnInit() override;
  int OnRun() override;
  // The end of the run: saves the options.
  int OnExit() override;

  // The session ends (log-off, shutdown, SIGTERM, SIGHUP): open dialogs and
  // message boxes end as cancelled, and the main window closes without
  // asking once no modal loop runs any more.
  void EndSession();

 private:
  void OnEndSession(wxCloseEvent& event);
  CSessionEnd m_sessionEnd;
  bool m_started = false;
  wxTimer m_endSessionRetry;
};

wxDECLARE_APP(CQuorin2010App);
