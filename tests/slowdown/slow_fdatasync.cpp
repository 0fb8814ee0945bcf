// Makes every fdatasync() of a data file (a descriptor whose /proc/self/fd
// link ends in ".dat") KELVIX_SLOW_FDATASYNC_MS milliseconds slower, as slow
// storage whose flushes take long. Other descriptors flush as before.
//
//   LD_PRELOAD=build-slow/bin/libkelvix_slow_fdatasync.so KELVIX_SLOW_FDATASYNC_MS=1100 build-slow/bin/test_measure --gtest_filter='HungDiskTest.*'
//
// (window tests under xvfb-run -a -s "-screen 0 1280x1024x24"). Loaded into a
// test program, it slows the program's code that runs there. For the real
// program that a session test starts, pass it through KELVIX_PROGRAM_PRELOAD
// (tests/session/program_run.h) instead, so that it slows the program alone.

#include <dlfcn.h>

#include "slowdown.h"

extern "C" int fdatasync(int fd) {
  using Fdatasync = int (*)(int);
  static const Fdatasync next = reinterpret_cast<Fdatasync>(::dlsym(RTLD_NEXT, "fdatasync"));
  static const long delayMs = slowdown::DelayMs("KELVIX_SLOW_FDATASYNC_MS");
  if (delayMs > 0 && slowdown::IsDataFile(fd)) slowdown::Delay(delayMs);
  return next(fd);
}
