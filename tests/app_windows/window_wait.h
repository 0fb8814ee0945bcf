#pragma once
// Window tests wait for what they can see: a window that holds the
// keyboard, a key or a click that has arrived, a chooser that has read its
// folder. The display answers from a process of its own, in its own time;
// the hang bound only ends a wait that a fault made endless.

#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/wait_until.h"

// Lets the program take the display's events until cond holds; false when
// it does not within the limit.
inline bool YieldUntil(const std::function<bool()>& cond) {
  const auto limit = std::chrono::steady_clock::now() + kHangBound;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    // Also inside a modal loop that a test step runs in.
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The window is on the screen and holds the keyboard, so that simulated
// keys and clicks reach it. Without a window manager the focus goes only
// to a window that the display has mapped: the request is made again until
// the window has it.
inline bool ShownWithKeyboard(wxTopLevelWindow* window) {
  window->Show();
  int polls = 0;
  return YieldUntil([&] {
    if (window->IsActive()) return true;
    if (polls++ % 10 == 0) window->Raise();
    return false;
  });
}

// Counts the releases of one key that reach the program's windows: once a
// simulated key's release has arrived, its press has been handled.
class KeyReleases : public wxEventFilter {
 public:
  explicit KeyReleases(int keyCode) : keyCode_(keyCode) { wxEvtHandler::AddFilter(this); }
  ~KeyReleases() override { wxEvtHandler::RemoveFilter(this); }
  KeyReleases(const KeyReleases&) = delete;
  KeyReleases& operator=(const KeyReleases&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_KEY_UP && static_cast<wxKeyEvent&>(event).GetKeyCode() == keyCode_) ++count_;
    return Event_Skip;
  }
  int count() const { return count_; }

 private:
  const int keyCode_;
  int count_ = 0;
};
