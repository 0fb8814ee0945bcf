// Makes every close() of a data file (a descriptor whose /proc/self/fd link
// ends in ".dat") KELVIX_SLOW_CLOSE_MS milliseconds slower, as a disk that
// takes its time to let a file go. Other descriptors close as before.
//
//   LD_PRELOAD=build-slow/bin/libkelvix_slow_close.so KELVIX_SLOW_CLOSE_MS=200 build-slow/bin/test_app_windows --gtest_filter=ProgramTest.StoppingChannelShowsInItsRowUntilItsFileIsClosed
//
// (window tests under xvfb-run -a -s "-screen 0 1280x1024x24"). Loaded into a
// test program, it slows the program's code that runs there.

#include <dlfcn.h>

#include "slowdown.h"

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close next = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
  static const long delayMs = slowdown::DelayMs("KELVIX_SLOW_CLOSE_MS");
  // The delay comes before the close: the file is still open meanwhile.
  if (delayMs > 0 && slowdown::IsDataFile(fd)) slowdown::Delay(delayMs);
  return next(fd);
}
