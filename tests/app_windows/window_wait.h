#pragma once
// Window tests wait for what they can see: a window that holds the
// keyboard, a key or a click that has arrived, a chooser that has read its
// folder. The display answers from a process of its own, in its own time;
// the hang bound only ends a wait that a fault made endless.

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/timer.h>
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

// Closes a pop-up menu without the display's input; false where the
// toolkit gives no way. GTK's own call, looked up in the process: the tests
// are linked to wxWidgets alone.
inline bool PopDownMenu(wxMenu* menu) {
#ifdef __WXGTK__
  using PopDown = void (*)(GtkWidget*);
  const auto popDown = reinterpret_cast<PopDown>(::dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
  if (popDown != nullptr && menu != nullptr && menu->m_menu != nullptr) {
    popDown(menu->m_menu);
    return true;
  }
#endif
  (void)menu;
  return false;
}

// A pop-up menu runs a loop of its own that only a key or a click ends. A
// test that sends one tells this when the menu opens and when it closes
// (wxEVT_MENU_OPEN, wxEVT_MENU_CLOSE): should the key never arrive, the
// menu is closed here once the hang bound has passed, so that the test
// fails instead of hanging inside the menu.
class MenuHangBound {
 public:
  MenuHangBound() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (menu_ == nullptr || std::chrono::steady_clock::now() < deadline_) return;
      timer_.Stop();
      closedHere_ = PopDownMenu(menu_);
    });
  }
  MenuHangBound(const MenuHangBound&) = delete;
  MenuHangBound& operator=(const MenuHangBound&) = delete;

  void Opened(wxMenu* menu) {
    menu_ = menu;
    deadline_ = std::chrono::steady_clock::now() + kHangBound;
    timer_.Start(50);
  }
  void Closed() {
    timer_.Stop();
    menu_ = nullptr;
  }
  // The menu was closed here: no key or click ended it.
  bool ClosedHere() const { return closedHere_; }

 private:
  wxTimer timer_;
  wxMenu* menu_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  bool closedHere_ = false;
};
