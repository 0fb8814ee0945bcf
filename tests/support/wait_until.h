#pragma once
// Waiting for a state that another thread or process brings about: a flag, a
// count, a file. The bound only ends a test that would otherwise hang; it is
// no measure of speed, so it is long enough for a sanitized build on a
// machine with every core busy.
//
//   ASSERT_TRUE(WaitUntil([&] { return writer.Count() == 3; }));

#include <chrono>
#include <functional>
#include <thread>

inline constexpr std::chrono::seconds kHangBound{60};
// The same for the calls that take milliseconds.
inline constexpr int kHangBoundMs = static_cast<int>(std::chrono::milliseconds(kHangBound).count());

// True once cond holds; false when it still does not after limit. A cond
// that asks another process (the display) is asked less often: poll.
inline bool WaitUntil(const std::function<bool()>& cond, std::chrono::steady_clock::duration limit = kHangBound,
                      std::chrono::steady_clock::duration poll = std::chrono::milliseconds(1)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}
