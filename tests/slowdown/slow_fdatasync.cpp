// Makes every fdatasync() of a data file (a descriptor whose /proc/self/fd
// link ends in ".dat") KELVIX_SLOW_FDATASYNC_MS milliseconds slower, as slow
// storage whose flushes take long. Other descriptors flush as before.
// KELVIX_SLOW_FILES_MATCHING limits it to the data files whose path holds its
// text; with KELVIX_SLOW_HOLD_FILE=<path> a flush also waits while that file
// exists, as a disk that does not answer until it is removed.
//
//   LD_PRELOAD=build-slow/bin/libkelvix_slow_fdatasync.so KELVIX_SLOW_FDATASYNC_MS=1100 build-slow/bin/test_measure --gtest_filter='HungDiskTest.*'
//
// (window tests under xvfb-run -a -s "-screen 0 1280x1024x24"). Loaded into a
// test program, it slows the program's code that runs there. For the real
// program that a session test starts, pass it through KELVIX_PROGRAM_PRELOAD
// (tests/session/program_run.h) instead, so that it slows the program alone.

#include <dlfcn.h>

#include <cstdlib>

#include "slowdown.h"

extern "C" int fdatasync(int fd) {
  using Fdatasync = int (*)(int);
  static const Fdatasync next = reinterpret_cast<Fdatasync>(::dlsym(RTLD_NEXT, "fdatasync"));
  static const long delayMs = slowdown::DelayMs("KELVIX_SLOW_FDATASYNC_MS");
  if ((delayMs > 0 || std::getenv("KELVIX_SLOW_HOLD_FILE") != nullptr) && slowdown::IsDataFile(fd)) {
    slowdown::Delay(delayMs);
    slowdown::HoldWhileHoldFileExists();
  }
  return next(fd);
}
