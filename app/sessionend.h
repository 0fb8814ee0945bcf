#pragma once
// The end of the desktop session (log-off, shutdown, SIGTERM, SIGHUP) ends
// the program at any moment. Every modal dialog and message box that is
// open ends as cancelled (also those that GTK runs for wx: print, page
// setup), one asked for later answers at once without being shown, and the
// main window closes without the close rule once no modal loop runs any
// more: a window must never go while a loop inside it runs. Another frame
// (the print preview) closes with it.

#include <wx/eventfilter.h>
#include <wx/modalhook.h>

#include <string>
#include <vector>

namespace shelltext {
// The report line of a run that the session's end has ended, and what follows
// it while channels run.
inline constexpr const char* kEndBySessionEnd = "Programm Ende durch Sitzungsende";
inline constexpr const char* kEndRunningChannels = " - laufende Kanäle: ";
}  // namespace shelltext

class CMeasChanList;
class wxMenu;

// The report line of the session's end: the channels running then, by name.
std::string SessionEndLine(CMeasChanList& list);

class CSessionEnd : public wxModalDialogHook, public wxEventFilter {
 public:
  // Watches every modal dialog of the program while it lives; one at a time.
  CSessionEnd();
  ~CSessionEnd() override;
  CSessionEnd(const CSessionEnd&) = delete;
  CSessionEnd& operator=(const CSessionEnd&) = delete;

  // The session ends: from now on the program is ending, and every modal
  // dialog open now ends as cancelled, the innermost first. Called again,
  // it ends one that was not yet in its loop the first time.
  void Begin();
  bool IsEnding() const { return m_ending; }

  // A modal dialog, message box or pop-up menu is open, or a loop other
  // than the main one runs.
  bool ModalLoopRunning() const;

  // Closes the main window as the session's end does, once no modal loop
  // runs; false while one still runs (try again later).
  bool CloseMainWindow() const;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;
  // Watches the pop-up menus: each runs a loop of its own until it closes.
  int FilterEvent(wxEvent& event) override;

 private:
  void EndInnermost();

  bool m_ending = false;
  std::vector<wxDialog*> m_open;  // the innermost last
  std::vector<wxMenu*> m_popups;
};

// The session is ending (false while nothing watches).
bool IsSessionEnding();
