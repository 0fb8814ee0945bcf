#pragma once
// Window tests wait for what they can see: a window that holds the
// keyboard, a key or a click that has arrived, a chooser that has read its
// folder. The display answers from a process of its own, in its own time;
// the hang bound only ends a wait that a fault made endless.

#include <dlfcn.h>
#include <gtest/gtest.h>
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

// A share of the loop for one look: passes of the loop that runs now (each
// takes what is ready then, as the main loop does), at most kPassesPerLook,
// then the events that wx queued itself (CallAfter) and its idle time, as
// Yield gives them. Yield itself goes on while anything is ready: a loop
// that always has work (a timer due again whenever a slow pass comes
// round) would keep it for ever, and no bound would be looked at. True
// when the loop still had work.
inline bool LetTheLoopRun() {
  constexpr int kPassesPerLook = 20;
  bool busy = false;
#ifdef __WXGTK__
  // GLib's call, looked up in the process as PopDownMenu does GTK's.
  using Iteration = int (*)(void* context, int mayBlock);
  static const auto iteration = reinterpret_cast<Iteration>(::dlsym(RTLD_DEFAULT, "g_main_context_iteration"));
  if (iteration == nullptr) {
    wxTheApp->Yield(true);
    return false;
  }
  busy = true;
  for (int pass = 0; pass < kPassesPerLook && busy; ++pass) busy = iteration(nullptr, 0) != 0;
#else
  wxTheApp->Yield(true);
#endif
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
  return busy;
}

// Lets the program take the display's events until cond holds; false when
// it does not within the limit, also while the loop never runs out of work.
inline bool YieldUntil(const std::function<bool()>& cond) {
  const auto limit = std::chrono::steady_clock::now() + kHangBound;
  bool busy = false;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "the wait ended after " << kHangBound.count() << " s"
                    << (busy ? ", the loop still busy: it had work at every look" : "");
      return false;
    }
    // Also inside a modal loop that a test step runs in.
    busy = LetTheLoopRun();
    if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

// The X keysym of Escape (X11/keysymdef.h).
inline constexpr unsigned long kKeysymEscape = 0xff1b;

// A key pressed and released on the display through XTest, as
// wxUIActionSimulator sends it, but without the Yield with which the
// simulator follows each key: in a loop that always has work (the view's
// 100 ms timer, once a pass takes longer) that Yield never returns. The key
// arrives through the loop that runs. Xlib's and XTest's calls, looked up in
// the process (wx brings them); false where they or the display are missing.
inline bool PressKeyWithoutYield(unsigned long keysym) {
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
  using FakeKeyEvent = int (*)(void*, unsigned int, int, unsigned long);
  using Sync = int (*)(void*, int);
  const auto open = reinterpret_cast<OpenDisplay>(::dlsym(RTLD_DEFAULT, "XOpenDisplay"));
  const auto close = reinterpret_cast<CloseDisplay>(::dlsym(RTLD_DEFAULT, "XCloseDisplay"));
  const auto keycodeOf = reinterpret_cast<KeysymToKeycode>(::dlsym(RTLD_DEFAULT, "XKeysymToKeycode"));
  const auto fake = reinterpret_cast<FakeKeyEvent>(::dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
  const auto sync = reinterpret_cast<Sync>(::dlsym(RTLD_DEFAULT, "XSync"));
  if (open == nullptr || close == nullptr || keycodeOf == nullptr || fake == nullptr || sync == nullptr) return false;
  void* display = open(nullptr);
  if (display == nullptr) return false;
  const unsigned int keycode = keycodeOf(display, keysym);
  const bool sent = keycode != 0 && fake(display, keycode, 1, 0) != 0 && fake(display, keycode, 0, 0) != 0;
  sync(display, 0);
  close(display);
  return sent;
}

// A pop-up menu runs a loop of its own that only a key or a click ends. A
// test that sends one tells this when the menu opens and when it closes
// (wxEVT_MENU_OPEN, wxEVT_MENU_CLOSE): should the key never arrive, the
// menu is closed here once the hang bound has passed, so that the test
// fails instead of hanging inside the menu. One timer for the whole bound:
// one that looked often would be due whenever a slow pass of the loop comes
// round and keep wx from the idle time in which the test's CallAfter runs.
class MenuHangBound {
 public:
  MenuHangBound() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (menu_ != nullptr) closedHere_ = PopDownMenu(menu_);
    });
  }
  MenuHangBound(const MenuHangBound&) = delete;
  MenuHangBound& operator=(const MenuHangBound&) = delete;

  void Opened(wxMenu* menu) {
    menu_ = menu;
    timer_.StartOnce(kHangBoundMs);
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
  bool closedHere_ = false;
};
