#pragma once
// What the slowing libraries share: their delay from the environment, the
// wait itself, and which descriptors are data files.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
// With KELVIX_SLOW_FILES_MATCHING set, only those whose path holds its text.
inline bool IsDataFile(int fd) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  constexpr char kSuffix[] = ".dat";
  constexpr ssize_t kLength = sizeof kSuffix - 1;
  if (n < kLength || n >= static_cast<ssize_t>(sizeof target - 1) ||
      std::memcmp(target + n - kLength, kSuffix, kLength) != 0) {
    return false;
  }
  target[n] = '\0';
  const char* only = std::getenv("KELVIX_SLOW_FILES_MATCHING");
  return only == nullptr || std::strstr(target, only) != nullptr;
}

// With KELVIX_SLOW_HOLD_FILE set, a slowed call waits besides while that
// file exists: a disk that does not answer until the file is removed. A
// call held so makes "<that file>.held", so that a test sees the hold begin.
inline void HoldWhileHoldFileExists() {
  const char* hold = std::getenv("KELVIX_SLOW_HOLD_FILE");
  if (hold == nullptr || ::access(hold, F_OK) != 0) return;
  const std::string held = std::string(hold) + ".held";
  const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  while (::access(hold, F_OK) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace slowdown
