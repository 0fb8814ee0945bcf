#pragma once
// Clock control for tests.
//
//   ManualClockScope clock(MakeUtc100ns(2022, 3, 5, 8, 7, 41), "Europe/Berlin");
//   platform::AdvanceClockMs(100);   // both clocks move
//   platform::SetManualUtc(...);     // calendar jump; the monotonic clock stays
//
// While the scope lives the clock stands still unless moved; its end brings
// back the real clock and the time zone that was set before.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/wintypes.h"

inline SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                 int ms = 0) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

// The UTC fields as 100 ns steps since 1601 (a FILETIME count).
inline std::int64_t MakeUtc100ns(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                 int ms = 0) {
  std::int64_t out = 0;
  const bool ok = platform::UtcFieldsTo100ns(MakeSystemTime(year, month, day, hour, minute, second, ms), &out);
  EXPECT_TRUE(ok) << "invalid date " << year << "-" << month << "-" << day;
  return out;
}

inline FILETIME MakeFileTime(std::int64_t count100ns) {
  const auto u = static_cast<std::uint64_t>(count100ns);
  return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

inline std::int64_t FileTimeCount(const FILETIME& ft) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

class ManualClockScope {
 public:
  explicit ManualClockScope(std::int64_t utc100ns, const char* tz = "UTC") {
    if (const char* old = std::getenv("TZ")) previous_tz_ = old;
    platform::SetTimeZone(tz);
    platform::UseManualClock(utc100ns);
  }
  explicit ManualClockScope(const SYSTEMTIME& utc, const char* tz = "UTC")
      : ManualClockScope(MakeUtc100ns(utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond,
                                      utc.wMilliseconds),
                         tz) {}
  ~ManualClockScope() {
    platform::UseRealClock();
    platform::SetTimeZone(previous_tz_ ? previous_tz_->c_str() : nullptr);
  }
  ManualClockScope(const ManualClockScope&) = delete;
  ManualClockScope& operator=(const ManualClockScope&) = delete;

 private:
  std::optional<std::string> previous_tz_;
};
