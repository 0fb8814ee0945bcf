#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "support/manual_clock.h"

namespace {

std::string Fields(const SYSTEMTIME& st) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d w%d", st.wYear, st.wMonth, st.wDay, st.wHour,
                st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
  return buf;
}

struct ZoneCase {
  const char* tz;
  SYSTEMTIME utc;
  const char* local;  // expected local fields with day of week
};

// Around the spring change 2022-03-27 (01:00 UTC) and the autumn change
// 2022-10-30 (01:00 UTC) in Berlin.
const ZoneCase kZoneCases[] = {
    {"UTC", MakeSystemTime(2022, 3, 5, 8, 7, 41, 250), "2022-03-05 08:07:41.250 w6"},
    {"UTC", MakeSystemTime(1601, 1, 1), "1601-01-01 00:00:00.000 w1"},
    {"Europe/Berlin", MakeSystemTime(2022, 1, 15, 23, 30, 0, 5), "2022-01-16 00:30:00.005 w0"},
    {"Europe/Berlin", MakeSystemTime(2022, 7, 1, 10, 30, 15, 999), "2022-07-01 12:30:15.999 w5"},
    {"Europe/Berlin", MakeSystemTime(2022, 3, 27, 0, 59, 59, 999), "2022-03-27 01:59:59.999 w0"},
    {"Europe/Berlin", MakeSystemTime(2022, 3, 27, 1, 0, 0), "2022-03-27 03:00:00.000 w0"},
    {"Europe/Berlin", MakeSystemTime(2022, 10, 30, 0, 59, 59), "2022-10-30 02:59:59.000 w0"},
    {"Europe/Berlin", MakeSystemTime(2022, 10, 30, 1, 0, 0), "2022-10-30 02:00:00.000 w0"},
    {"Europe/Berlin", MakeSystemTime(2024, 2, 29, 23, 0, 0), "2024-03-01 00:00:00.000 w5"},
};

TEST(Clock, UtcToLocalInTwoZones) {
  for (const ZoneCase& c : kZoneCases) {
    ManualClockScope clock(c.utc, c.tz);
    SCOPED_TRACE(std::string(c.tz) + " " + Fields(c.utc));

    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &local));
    EXPECT_EQ(Fields(local), c.local);

    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(Fields(now), c.local);

    // The same through FILETIMEs.
    FILETIME utcFt{};
    FILETIME localFt{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utcFt));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utcFt, &localFt));
    SYSTEMTIME viaFt{};
    ASSERT_TRUE(FileTimeToSystemTime(&localFt, &viaFt));
    EXPECT_EQ(Fields(viaFt), c.local);
  }
}

TEST(Clock, LocalToUtcInTwoZones) {
  for (const ZoneCase& c : kZoneCases) {
    // The hour after the autumn change occurs twice; the way back is not unique.
    if (c.utc.wMonth == 10) continue;
    ManualClockScope clock(c.utc, c.tz);
    SCOPED_TRACE(std::string(c.tz) + " " + Fields(c.utc));
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &local));
    SYSTEMTIME back{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &back));
    SYSTEMTIME expected = c.utc;
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&expected, &ft));
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &expected));  // fills the day of week
    EXPECT_EQ(Fields(back), Fields(expected));

    FILETIME localFt{};
    FILETIME utcFt{};
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFt));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &utcFt));
    EXPECT_EQ(FileTimeCount(utcFt), FileTimeCount(ft));
  }
}

TEST(Clock, OnlyTheCurrentZoneIsKnown) {
  ManualClockScope clock(MakeUtc100ns(2022, 1, 1));
  const SYSTEMTIME st = MakeSystemTime(2022, 1, 1);
  SYSTEMTIME out{};
  const int otherZone = 0;
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&otherZone, &st, &out));
  EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(&otherZone, &st, &out));
}

TEST(Clock, FileTimeAndSystemTimeRoundTrip) {
  struct Case {
    SYSTEMTIME st;
    std::int64_t count;  // -1: only the round trip is checked
  } const cases[] = {
      {MakeSystemTime(1601, 1, 1), 0},
      {MakeSystemTime(1970, 1, 1), platform::kUnixEpochAs100ns},
      {MakeSystemTime(1970, 1, 1, 0, 0, 0, 1), platform::kUnixEpochAs100ns + 10000},
      {MakeSystemTime(2000, 2, 29, 12, 0, 0), -1},
      {MakeSystemTime(2022, 3, 5, 8, 7, 41, 999), -1},
      {MakeSystemTime(30827, 12, 31, 23, 59, 59, 999), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Fields(c.st));
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    if (c.count >= 0) {
      EXPECT_EQ(FileTimeCount(ft), c.count);
    }
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    SYSTEMTIME expected = c.st;
    expected.wDayOfWeek = back.wDayOfWeek;
    EXPECT_EQ(Fields(back), Fields(expected));
  }
  SYSTEMTIME st{};
  FILETIME ft = MakeFileTime(MakeUtc100ns(2022, 3, 5));
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(st.wDayOfWeek, 6);  // a Saturday

  // Counts with the top bit set are refused; the largest one is still a date.
  ft = FILETIME{0xFFFFFFFFu, 0x7FFFFFFFu};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(st.wYear, 30828);
  ft = FILETIME{0u, 0x80000000u};
  EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
  FILETIME out{};
  EXPECT_FALSE(FileTimeToLocalFileTime(&ft, &out));
  EXPECT_FALSE(LocalFileTimeToFileTime(&ft, &out));
}

TEST(Clock, InvalidFieldsAreRefused) {
  const SYSTEMTIME bad[] = {
      MakeSystemTime(2022, 0, 1),  MakeSystemTime(2022, 13, 1),         MakeSystemTime(2022, 1, 0),
      MakeSystemTime(2022, 1, 32), MakeSystemTime(2022, 4, 31),         MakeSystemTime(2022, 2, 29),
      MakeSystemTime(1900, 2, 29), MakeSystemTime(2000, 2, 30),         MakeSystemTime(2022, 1, 1, 24),
      MakeSystemTime(2022, 1, 1, 0, 60), MakeSystemTime(2022, 1, 1, 0, 0, 60), MakeSystemTime(2022, 1, 1, 0, 0, 0, 1000),
      MakeSystemTime(1600, 12, 31, 23, 59, 59), MakeSystemTime(30828, 1, 1),
  };
  for (const SYSTEMTIME& st : bad) {
    SCOPED_TRACE(Fields(st));
    FILETIME ft{123, 456};
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(ft.dwLowDateTime, 123u);
    SYSTEMTIME out{};
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &st, &out));
    EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(nullptr, &st, &out));
  }
  for (const SYSTEMTIME& st : {MakeSystemTime(2000, 2, 29), MakeSystemTime(2024, 2, 29)}) {
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft)) << Fields(st);
  }
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  const std::int64_t start = MakeUtc100ns(2022, 3, 5, 8, 7, 41, 900);
  ManualClockScope clock(start, "Europe/Berlin");
  EXPECT_TRUE(platform::IsManualClock());
  const std::int64_t mono = platform::MonotonicMs();
  EXPECT_EQ(platform::UtcNow100ns(), start);

  platform::AdvanceClockMs(150);
  EXPECT_EQ(platform::UtcNow100ns(), start + 150 * 10000);
  EXPECT_EQ(platform::MonotonicMs(), mono + 150);
  SYSTEMTIME st{};
  GetSystemTime(&st);
  EXPECT_EQ(Fields(st), "2022-03-05 08:07:42.050 w6");
  GetLocalTime(&st);
  EXPECT_EQ(Fields(st), "2022-03-05 09:07:42.050 w6");
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  EXPECT_EQ(FileTimeCount(ft), start + 150 * 10000);

  // A calendar jump, back or forth, leaves the monotonic clock alone.
  platform::SetManualUtc(start - MakeUtc100ns(1601, 1, 2));
  EXPECT_EQ(platform::MonotonicMs(), mono + 150);
  platform::SetManualUtc(MakeUtc100ns(2030, 1, 1));
  EXPECT_EQ(platform::MonotonicMs(), mono + 150);
  EXPECT_EQ(platform::UtcNow100ns(), MakeUtc100ns(2030, 1, 1));

  // Back on the real clock the monotonic clock does not run backwards,
  // even after the manual clock was moved far ahead.
  platform::AdvanceClockMs(10LL * 24 * 3600 * 1000);
  const std::int64_t ahead = platform::MonotonicMs();
  platform::UseRealClock();
  EXPECT_FALSE(platform::IsManualClock());
  EXPECT_GE(platform::MonotonicMs(), ahead);
}

TEST(Clock, ScopeRestoresClockAndZone) {
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  platform::SetTimeZone("Asia/Tokyo");
  {
    ManualClockScope clock(MakeUtc100ns(2022, 1, 1), "Europe/Berlin");
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Berlin");
  }
  EXPECT_FALSE(platform::IsManualClock());
  EXPECT_STREQ(std::getenv("TZ"), "Asia/Tokyo");
  // The real clock is roughly now.
  const std::int64_t now = platform::UtcNow100ns();
  EXPECT_GT(now, MakeUtc100ns(2020, 1, 1));
  EXPECT_LT(now, MakeUtc100ns(2200, 1, 1));
  platform::SetTimeZone(before ? saved.c_str() : nullptr);
}

// The CAN worker reads the monotonic clock while the test thread moves it.
TEST(Clock, ManualClockIsSafeAcrossThreads) {
  ManualClockScope clock(MakeUtc100ns(2022, 1, 1));
  const std::int64_t start = platform::MonotonicMs();
  std::atomic<bool> stop{false};
  std::atomic<bool> backwards{false};
  std::thread reader([&] {
    std::int64_t last = platform::MonotonicMs();
    while (!stop.load()) {
      const std::int64_t now = platform::MonotonicMs();
      if (now < last) backwards = true;
      last = now;
    }
  });
  for (int i = 0; i < 1000; ++i) platform::AdvanceClockMs(1);
  stop = true;
  reader.join();
  EXPECT_FALSE(backwards.load());
  EXPECT_EQ(platform::MonotonicMs(), start + 1000);
}

}  // namespace
