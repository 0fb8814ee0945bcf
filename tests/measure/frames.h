#pragma once
// Frame building and clock helpers shared by the protocol tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "can/canfifo.h"
#include "platform/clock.h"

// A frame with the given identifier and data bytes; the length is the byte count
// unless given.
inline CanMsg Frame(std::int32_t id, std::initializer_list<int> bytes, int dlc = -1) {
  CanMsg m{};
  m.id = id;
  int i = 0;
  for (int b : bytes) m.data[i++] = static_cast<BYTE>(b);
  m.dlc = static_cast<DWORD>(dlc < 0 ? i : dlc);
  return m;
}

// The data bytes of a frame within its length.
inline std::vector<int> Bytes(const CanMsg& m) {
  std::vector<int> v;
  for (DWORD i = 0; i < m.dlc && i < 8; ++i) v.push_back(m.data[i]);
  return v;
}

// Moves the manual monotonic clock forward to the given millisecond within a second.
inline void AlignMonotonicTo(int msInSecond) {
  const std::int64_t now = platform::MonotonicMs();
  std::int64_t within = now % 1000;
  if (within < 0) within += 1000;
  platform::AdvanceClockMs((msInSecond - within + 1000) % 1000 + 1000);
}
