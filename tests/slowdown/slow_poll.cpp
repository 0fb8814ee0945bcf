// Makes every poll() of the process KELVIX_SLOW_POLL_MS milliseconds
// slower, in every thread: the main loop's wait as libkelvix_slow_mainloop.so
// slows it, and besides each wait for the X server's answer (Xlib and xcb
// poll its connection), the CAN worker's waits and GLib's own threads. A
// program on a machine whose every wait comes back late.
//
// It belongs in the real program alone, which the session tests start:
//
//   KELVIX_PROGRAM_PRELOAD=$PWD/build-slow/bin/libkelvix_slow_poll.so KELVIX_SLOW_POLL_MS=60 xvfb-run -a -s "-screen 0 1280x1024x24" build-slow/bin/test_session --gtest_filter='ClosingProgramStart.*'
//
// (KELVIX_PROGRAM_PRELOAD: tests/session/program_run.h).

#include <dlfcn.h>
#include <poll.h>

#include "slowdown.h"

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
  using Poll = int (*)(struct pollfd*, nfds_t, int);
  static const Poll next = reinterpret_cast<Poll>(::dlsym(RTLD_NEXT, "poll"));
  static const long delayMs = slowdown::DelayMs("KELVIX_SLOW_POLL_MS");
  slowdown::Delay(delayMs);
  return next(fds, count, timeout);
}
