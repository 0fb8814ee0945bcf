// Makes every pass of the program's main loop KELVIX_SLOW_MAIN_LOOP_MS
// milliseconds slower: the loop of GLib's default main context, which GTK's
// main loop, wxWidgets' modal loops, message boxes and Yield all run. Each
// pass polls once through the context's poll function; this library puts
// itself in front of that function as the first loop starts or steps the
// default context. Other contexts (GLib's own threads) keep their speed.
//
// It belongs in the real program alone, which the session tests start:
//
//   KELVIX_PROGRAM_PRELOAD=$PWD/build-slow/bin/libkelvix_slow_mainloop.so KELVIX_SLOW_MAIN_LOOP_MS=20 xvfb-run -a -s "-screen 0 1280x1024x24" build-slow/bin/test_session --gtest_filter='SessionEnd.*'
//
// (KELVIX_PROGRAM_PRELOAD: tests/session/program_run.h). GLib's headers are
// not needed: its functions are found in the process at run time, and a
// process without GLib is left as it is.

#include <dlfcn.h>

#include <mutex>

#include "slowdown.h"

namespace {

// GLib's own declarations (glib/gmain.h, glib/gpoll.h); GPollFD is
// struct pollfd's layout on Unix.
struct GMainContext;
struct GMainLoop;
struct GPollFD {
  int fd;
  unsigned short events;
  unsigned short revents;
};
using GPollFunc = int (*)(GPollFD* fds, unsigned int count, int timeout);

GPollFunc g_realPoll = nullptr;

int SlowPoll(GPollFD* fds, unsigned int count, int timeout) {
  static const long delayMs = slowdown::DelayMs("KELVIX_SLOW_MAIN_LOOP_MS");
  slowdown::Delay(delayMs);
  return g_realPoll(fds, count, timeout);
}

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

void SlowTheDefaultContext() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto contextDefault = Next<GMainContext* (*)()>("g_main_context_default");
    const auto getPoll = Next<GPollFunc (*)(GMainContext*)>("g_main_context_get_poll_func");
    const auto setPoll = Next<void (*)(GMainContext*, GPollFunc)>("g_main_context_set_poll_func");
    if (contextDefault == nullptr || getPoll == nullptr || setPoll == nullptr) return;
    GMainContext* context = contextDefault();
    g_realPoll = getPoll(context);
    if (g_realPoll != nullptr) setPoll(context, SlowPoll);
  });
}

}  // namespace

extern "C" void g_main_loop_run(GMainLoop* loop) {
  static const auto next = Next<void (*)(GMainLoop*)>("g_main_loop_run");
  SlowTheDefaultContext();
  next(loop);
}

extern "C" int g_main_context_iteration(GMainContext* context, int mayBlock) {
  static const auto next = Next<int (*)(GMainContext*, int)>("g_main_context_iteration");
  SlowTheDefaultContext();
  return next(context, mayBlock);
}

extern "C" int g_main_context_pending(GMainContext* context) {
  static const auto next = Next<int (*)(GMainContext*)>("g_main_context_pending");
  SlowTheDefaultContext();
  return next(context);
}
