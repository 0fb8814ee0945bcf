#pragma once
// What the slowing libraries share: their delay from the environment, the
// wait itself, and which descriptors are data files.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace slowdown {

// Milliseconds from the variable; 0 (no delay) when it is unset or no number.
inline long DelayMs(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  return end != text && ms > 0 ? ms : 0;
}

// sleep_for goes on after a signal until the whole delay has passed.
inline void Delay(long ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Whether the descriptor is a file whose name ends in ".dat", as the link
// in /proc/self/fd names it; a deleted file's link ends in " (deleted)".
inline bool IsDataFile(int fd) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target);
  constexpr char kSuffix[] = ".dat";
  constexpr ssize_t kLength = sizeof kSuffix - 1;
  return n >= kLength && n < static_cast<ssize_t>(sizeof target) &&
         std::memcmp(target + n - kLength, kSuffix, kLength) == 0;
}

}  // namespace slowdown
