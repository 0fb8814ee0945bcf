/*
 * Checks the time helpers under ManualClockScope, which fixes the current UTC instant and the time
 * zone so that every local result is known in advance. A parameterised suite runs one chain per
 * zone: it reads the local FILETIME, splits it into fields, formats it in each mode and converts
 * the fields back to the original UTC count. Further tests pin down the buffer sizes and return
 * codes of the formatters, the zeroed outputs of failed conversions, second and sub-second
 * arithmetic on FILETIMEs, and comparisons against the clock. The last test covers small helpers
 * for BCD, time bytes, time units, and minutes and seconds.
 */
#include "tools_source/timetools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/manual_clock.h"

namespace {

// One second in the 100-nanosecond units counted by FILETIME and MakeUtc100ns; 1500 ms below is
// 15,000,000 of them.
constexpr std::int64_t kSecond = 10000000;

struct ZoneCase {
  const char* tz;
  SYSTEMTIME utc;
  const char* local[6];  // FormatFileTimeLocal modes 0 to 5
};

// Each ZoneCase in kZones becomes one instance of the TEST_P below.
class TimeZones : public ::testing::TestWithParam<ZoneCase> {};

// The Berlin cases cover winter time at UTC + 1, summer time, and a UTC instant whose local date
// falls in the next year.
const ZoneCase kZones[] = {
    {"UTC", MakeSystemTime(2022, 3, 5, 8, 7, 41, 250),
     {"05 03 2022 08 07 41", "05.03.2022 - 08:07:41", "05.03.2022", "08:07:41", "08:07", "05.03.2022/08:07"}},
    {"Europe/Berlin", MakeSystemTime(2022, 3, 5, 8, 7, 41, 250),
     {"05 03 2022 09 07 41", "05.03.2022 - 09:07:41", "05.03.2022", "09:07:41", "09:07", "05.03.2022/09:07"}},
    {"Europe/Berlin", MakeSystemTime(2022, 7, 1, 10, 0, 5),  // summer time, UTC + 2
     {"01 07 2022 12 00 05", "01.07.2022 - 12:00:05", "01.07.2022", "12:00:05", "12:00", "01.07.2022/12:00"}},
    {"Europe/Berlin", MakeSystemTime(2022, 12, 31, 23, 30, 0),  // local date already the next year
     {"01 01 2023 00 30 00", "01.01.2023 - 00:30:00", "01.01.2023", "00:30:00", "00:30", "01.01.2023/00:30"}},
};

INSTANTIATE_TEST_SUITE_P(Zones, TimeZones, ::testing::ValuesIn(kZones));

TEST_P(TimeZones, ClockAndFormatsGiveLocalTime) {
  const ZoneCase& z = GetParam();
  ManualClockScope clock(z.utc, z.tz);
  const std::int64_t utc = MakeUtc100ns(z.utc.wYear, z.utc.wMonth, z.utc.wDay, z.utc.wHour, z.utc.wMinute,
                                        z.utc.wSecond, z.utc.wMilliseconds);
  const FILETIME ft = MakeFileTime(utc);

  // The measurement engine's chain: local FILETIME, fields, mode 1 text.
  DWORD lo = 0;
  DWORD hi = 0;
  EXPECT_EQ(GetLocalFileTime(&lo, &hi), 0);
  SYSTEMTIME st{};
  FileTimeToSysTime(lo, hi, &st);
  // The 250 ms of the first two cases must survive the path through the local FILETIME and the
  // fields.
  EXPECT_EQ(st.wMilliseconds, z.utc.wMilliseconds);
  char buf[40];
  // Mode 1 text such as "05.03.2022 - 08:07:41" has 21 characters, so 40 bytes leave room.
  ASSERT_EQ(FormatSystemTime(&st, buf, sizeof(buf), 1), 0);
  EXPECT_STREQ(buf, z.local[1]);
  ASSERT_EQ(FormatSystemTime(&st, buf, sizeof(buf), 0), 0);
  EXPECT_STREQ(buf, z.local[0]);

  // Back from the local fields to the UTC FILETIME.
  DWORD ulo = 0;
  DWORD uhi = 0;
  EXPECT_EQ(LocalFieldsToUtcFileTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                                     st.wMilliseconds, &ulo, &uhi),
            0);
  // Converting the local fields back must give exactly the UTC count the clock was set to,
  // milliseconds included.
  EXPECT_EQ(FileTimeCount(FILETIME{ulo, uhi}), utc);

  for (unsigned mode = 0; mode <= 5; ++mode) {
    char out[24];
    EXPECT_EQ(FormatFileTimeLocal(&ft, out, sizeof(out), mode), 0);
    EXPECT_STREQ(out, z.local[mode]) << "mode " << mode;
  }
  // A size of 22 is exactly the mode 1 text plus its terminator; the 0 adds no seconds.
  ASSERT_EQ(FormatFileTime(ft.dwLowDateTime, ft.dwHighDateTime, 0, buf, 22, 1), 0);
  EXPECT_STREQ(buf, z.local[1]);

  // UTC fields stay UTC in every zone.
  int y, mo, d, h, mi, s;
  EXPECT_EQ(GetSystemTimeFields(&y, &mo, &d, &h, &mi, &s), 0);
  EXPECT_EQ(h * 60 + mi, z.utc.wHour * 60 + z.utc.wMinute);
  EXPECT_EQ(d, z.utc.wDay);

  int lh, lm, ls, lms;
  GetLocalTimeOfDay(&lh, &lm, &ls, &lms);
  // The result is 0 when the given time matches the clock, and a field given as -1 is left out of
  // the comparison, so all -1 also match.
  EXPECT_EQ(CompareLocalTimeOfDay(lh, lm, ls, lms), 0);
  EXPECT_EQ(CompareLocalTimeOfDay(-1, -1, -1, -1), 0);
  // A mismatch names the first field that differs: 4 for the hour, even though the minute differs
  // too, 5 for the minute and 7 for the milliseconds.
  EXPECT_EQ(CompareLocalTimeOfDay((lh + 1) % 24, lm + 1, -1, -1), 4);
  EXPECT_EQ(CompareLocalTimeOfDay(lh, (lm + 1) % 60, -1, -1), 5);
  EXPECT_EQ(CompareLocalTimeOfDay(-1, -1, ls, lms + 1), 7);
}

TEST(FormatTime, SizeRulesAndFiveDigitYears) {
  const SYSTEMTIME st = MakeSystemTime(2022, 3, 5, 9, 7, 41);
  char buf[32];
  std::memset(buf, '#', sizeof(buf));
  buf[sizeof(buf) - 1] = '\0';
  const std::string untouched(buf);

  // 21 bytes leave no room for the terminator, so the call fails with -1 and, as the '#' fill
  // shows, writes nothing.
  EXPECT_EQ(FormatSystemTime(&st, buf, 21, 1), -1);
  EXPECT_EQ(std::string(buf), untouched);
  EXPECT_EQ(FormatSystemTime(nullptr, buf, 22, 1), -1);
  EXPECT_EQ(FormatSystemTime(&st, buf, 22, 2), 0);  // unknown mode: unchanged
  EXPECT_EQ(std::string(buf), untouched);
  EXPECT_EQ(FormatSystemTime(&st, buf, 22, 1), 0);
  EXPECT_STREQ(buf, "05.03.2022 - 09:07:41");

  // A five-digit year does not fit 22 bytes: refused, nothing written.
  const SYSTEMTIME far = MakeSystemTime(12345, 1, 2, 3, 4, 5);
  std::memset(buf, '#', sizeof(buf) - 1);
  // "02.01.12345 - 03:04:05" needs 23 bytes, one more than the 22 given, and FormatTimeFields
  // refuses it in the same way.
  EXPECT_EQ(FormatSystemTime(&far, buf, 22, 1), -1);
  EXPECT_EQ(std::string(buf), untouched);
  EXPECT_EQ(FormatTimeFields(12345, 1, 2, 3, 4, 5, buf, 22, 1), -1);
  EXPECT_EQ(std::string(buf), untouched);
  EXPECT_EQ(FormatSystemTime(&far, buf, 23, 1), 0);
  EXPECT_STREQ(buf, "02.01.12345 - 03:04:05");

  // The same through a FILETIME in year 30000.
  ManualClockScope clock(MakeUtc100ns(2022, 3, 5), "UTC");
  const FILETIME ft = MakeFileTime(MakeUtc100ns(30000, 6, 1, 12, 0, 0));
  std::memset(buf, '#', sizeof(buf) - 1);
  // FormatFileTimeLocal reports a short buffer with -3 and clears all 22 given bytes to '\0',
  // leaving byte 22 as it was.
  EXPECT_EQ(FormatFileTimeLocal(&ft, buf, 22, 1), -3);
  EXPECT_EQ(std::string(buf, 22), std::string(22, '\0'));
  EXPECT_EQ(buf[22], '#');
  // The date-only text "01.06.30000" fits, so the five-digit year alone is no error.
  EXPECT_EQ(FormatFileTimeLocal(&ft, buf, 22, 2), 0);
  EXPECT_STREQ(buf, "01.06.30000");
}

TEST(FormatTime, FileTimeLocalResults) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 5), "UTC");
  const FILETIME ft = MakeFileTime(MakeUtc100ns(2022, 3, 5, 9, 7, 41));
  char buf[24] = "x";
  // Null pointers give -1, and a size of 0 gives -2 without touching the buffer; a size that is
  // too small gives -3 and empties the buffer.
  EXPECT_EQ(FormatFileTimeLocal(nullptr, buf, 24, 1), -1);
  EXPECT_EQ(FormatFileTimeLocal(&ft, nullptr, 24, 1), -1);
  EXPECT_EQ(FormatFileTimeLocal(&ft, buf, 0, 1), -2);
  EXPECT_STREQ(buf, "x");
  EXPECT_EQ(FormatFileTimeLocal(&ft, buf, 21, 1), -3);
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "x");
  // Mode 6 is no known mode here: the call returns 0 and leaves an empty text.
  EXPECT_EQ(FormatFileTimeLocal(&ft, buf, 24, 6), 0);
  EXPECT_STREQ(buf, "");

  const FILETIME bad{0, 0x80000000u};
  std::strcpy(buf, "x");
  // This FILETIME is refused: -4 and an empty text here, -1 from FormatFileTime.
  EXPECT_EQ(FormatFileTimeLocal(&bad, buf, 24, 1), -4);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(FormatFileTime(0, 0x80000000u, 0, buf, 24, 1), -1);
  EXPECT_EQ(FormatFileTime(ft.dwLowDateTime, ft.dwHighDateTime, 0, buf, 21, 1), -1);
  // The third argument adds seconds: 09:07:41 plus 125 s is 09:09:46.
  ASSERT_EQ(FormatFileTime(ft.dwLowDateTime, ft.dwHighDateTime, 125, buf, 24, 1), 0);
  EXPECT_STREQ(buf, "05.03.2022 - 09:09:46");
  ASSERT_EQ(FormatFileTime(ft.dwLowDateTime, ft.dwHighDateTime, -125, buf, 24, 0), 0);  // only added when above 0
  EXPECT_STREQ(buf, "05 03 2022 09 07 41");
}

TEST(ConvertTime, FailedConversionsGiveZeroedFields) {
  const SYSTEMTIME garbage = MakeSystemTime(1999, 9, 9, 9, 9, 9, 9);
  SYSTEMTIME st = garbage;
  // A refused conversion zeroes the fields instead of keeping the garbage, and a null output is
  // accepted without a crash.
  FileTimeToSysTime(0, 0x80000000u, &st);
  EXPECT_EQ(st.wYear, 0);
  EXPECT_EQ(st.wDay, 0);
  FileTimeToSysTime(0, 0x80000000u, nullptr);

  st = garbage;
  EXPECT_EQ(FileTimeToSystemTimeChecked(0, 0x80000000u, &st), FALSE);
  EXPECT_EQ(st.wYear, 0);
  EXPECT_EQ(FileTimeToSystemTimeChecked(0, 0, nullptr), FALSE);
  // A count of zero converts to the year 1601.
  EXPECT_EQ(FileTimeToSystemTimeChecked(0, 0, &st), TRUE);
  EXPECT_EQ(st.wYear, 1601);

  DWORD lo = 7;
  DWORD hi = 7;
  // Month 13, and 29 February in the non-leap year 2022, are refused with -1; both halves are then
  // set to 0.
  EXPECT_EQ(LocalFieldsToUtcFileTime(2022, 13, 1, 0, 0, 0, 0, &lo, &hi), -1);
  EXPECT_EQ(lo, 0u);
  EXPECT_EQ(hi, 0u);
  EXPECT_EQ(LocalFieldsToUtcFileTime(2022, 2, 29, 0, 0, 0, 0, &lo, &hi), -1);

  int y = 9, mo = 9, d = 9, h = 9, mi = 9, s = 9;
  EXPECT_EQ(FileTimeToLocalFields(0, 0x80000000u, 0, &y, &mo, &d, &h, &mi, &s), -1);
  // Every output is zeroed on failure, so the six add up to 0.
  EXPECT_EQ(y + mo + d + h + mi + s, 0);

  SYSTEMTIME local = garbage;
  const SYSTEMTIME invalid = MakeSystemTime(2022, 2, 30);
  EXPECT_EQ(UtcToLocalTime(&invalid, &local), -1);
  EXPECT_EQ(local.wYear, 0);
  SYSTEMTIME out = garbage;
  // AddSecondsToSystemTime uses the opposite convention, 0 for failure and 1 for success, as the
  // next test shows.
  EXPECT_EQ(AddSecondsToSystemTime(&invalid, 1, &out), 0);
  EXPECT_EQ(out.wYear, 0);
}

TEST(ConvertTime, ArithmeticOnFileTimes) {
  FILETIME ft{};
  TimeTToFileTime(0, &ft);
  EXPECT_EQ(FileTimeCount(ft), 116444736000000000LL);
  DWORD lo = 0;
  DWORD hi = 0;
  EXPECT_EQ(TimeTToFileTimeParts(-1, &lo, &hi), 0);
  // time_t -1 gives exactly one kSecond less than time_t 0, so values before 0 convert as well.
  EXPECT_EQ(FileTimeCount(FILETIME{lo, hi}), 116444736000000000LL - kSecond);

  const SYSTEMTIME st = MakeSystemTime(2022, 12, 31, 23, 59, 30);
  SYSTEMTIME moved{};
  // 23:59:30 on 31 December plus 45 s rolls over into 2023 at 00:00:15; on the way back the same
  // object serves as input and output.
  EXPECT_EQ(AddSecondsToSystemTime(&st, 45, &moved), 1);
  EXPECT_EQ(moved.wYear, 2023);
  EXPECT_EQ(moved.wSecond, 15);
  EXPECT_EQ(AddSecondsToSystemTime(&moved, -45, &moved), 1);
  EXPECT_EQ(moved.wYear, 2022);
  EXPECT_EQ(moved.wMinute, 59);

  const FILETIME base = MakeFileTime(MakeUtc100ns(2022, 3, 5));
  FILETIME later{};
  // AddSecondsToFileTime reports success with 1, its Parts variant with 0.
  EXPECT_EQ(AddSecondsToFileTime(&base, -3, &later), 1);
  EXPECT_EQ(FileTimeCount(later), FileTimeCount(base) - 3 * kSecond);
  EXPECT_EQ(AddSecondsToFileTimeParts(base.dwLowDateTime, base.dwHighDateTime, 600, &lo, &hi), 0);
  EXPECT_EQ(FileTimeCount(FILETIME{lo, hi}), FileTimeCount(base) + 600 * kSecond);

  // 123.45 s apart.
  const FILETIME to = MakeFileTime(FileTimeCount(base) + 1234500000LL);
  DWORD out = 0;
  // 123.45 s count as 1234 whole tenths or 12345 whole hundredths. A positive limit gives the
  // remainder, 1234 mod 1000 = 234 and 12345 mod 100 = 45, while 0 and -1 leave the count whole.
  EXPECT_EQ(FileTimeDiff100ms(&base, &to, 0, &out), 0);
  EXPECT_EQ(out, 1234u);
  EXPECT_EQ(FileTimeDiff100ms(&base, &to, 1000, &out), 0);
  EXPECT_EQ(out, 234u);
  EXPECT_EQ(FileTimeDiff10ms(&base, &to, -1, &out), 0);
  EXPECT_EQ(out, 12345u);
  EXPECT_EQ(FileTimeDiff10ms(&base, &to, 100, &out), 0);
  EXPECT_EQ(out, 45u);
}

TEST(ConvertTime, ClockComparisons) {
  const std::int64_t now = MakeUtc100ns(2022, 3, 5, 9, 7, 41);
  ManualClockScope clock(now, "Europe/Berlin");
  DWORD lo = 0;
  DWORD hi = 0;
  GetSystemFileTime(&lo, &hi);
  EXPECT_EQ(FileTimeCount(FILETIME{lo, hi}), now);
  const FILETIME soon = GetSystemFileTimePlusMs(1500);
  EXPECT_EQ(FileTimeCount(soon), now + 15000000);
  // The target lies 1500 ms ahead and is reached only after the manual clock moves on by that
  // much.
  EXPECT_FALSE(IsFileTimeReached(&soon));
  platform::AdvanceClockMs(1500);
  EXPECT_TRUE(IsFileTimeReached(&soon));

  // The whole 64-bit count decides: a later low half in an earlier high half is reached.
  const FILETIME cur = MakeFileTime(now + 15000000);
  const FILETIME earlierHigh{cur.dwLowDateTime + 1, cur.dwHighDateTime - 1};
  EXPECT_TRUE(IsFileTimeReached(&earlierHigh));
  const FILETIME laterHigh{0, cur.dwHighDateTime + 1};
  EXPECT_FALSE(IsFileTimeReached(&laterHigh));

  DWORD elapsed = 77;
  EXPECT_EQ(GetElapsed10msWrapped(1, 5, 0, &elapsed), 0);
  EXPECT_EQ(elapsed, 77u);  // no start time: nothing written
  const FILETIME start = MakeFileTime(now);
  EXPECT_EQ(GetElapsed10msWrapped(1, start.dwLowDateTime, start.dwHighDateTime, &elapsed), 0);
  // The 1500 ms the clock has moved so far give 150 hundredths since start.
  EXPECT_EQ(elapsed, 150u);
  platform::AdvanceClockMs(65536000);  // 6,553,600 hundredths later: wraps at n = 1
  EXPECT_EQ(GetElapsed10msWrapped(1, start.dwLowDateTime, start.dwHighDateTime, &elapsed), 0);
  // With n = 1 the 6,553,750 hundredths come back as 150, which is 6,553,750 less 100 × 65,536;
  // with n = 1000 they stay whole.
  EXPECT_EQ(elapsed, 150u);
  EXPECT_EQ(GetElapsed10msWrapped(1000, start.dwLowDateTime, start.dwHighDateTime, &elapsed), 0);
  EXPECT_EQ(elapsed, 6553750u);
}

TEST(SmallHelpers, BcdBytesUnitsAndMinutes) {
  // Each decimal digit goes into its own nibble: 59 becomes 0x59 and 7 becomes 0x07.
  EXPECT_EQ(ToBcd(59), 0x59);
  EXPECT_EQ(ToBcd(0), 0x00);
  EXPECT_EQ(ToBcd(7), 0x07);

  const BYTE a[7] = {9, 1, 2, 3, 4, 5, 6};
  const BYTE same[7] = {0, 1, 2, 3, 4, 5, 6};
  const BYTE lowDiff[7] = {0, 2, 2, 3, 4, 5, 6};
  const BYTE highDiff[7] = {0, 9, 2, 3, 4, 5, 5};
  EXPECT_EQ(CompareTimeBytes(a, same), 0);  // position 0 is not compared
  // Positions 6 down to 1 are compared: where a holds the smaller byte the result is 1, where it
  // holds the larger it is 2, and a null array gives -1.
  EXPECT_EQ(CompareTimeBytes(a, lowDiff), 1);
  EXPECT_EQ(CompareTimeBytes(a, highDiff), 2);  // position 6 decides first
  EXPECT_EQ(CompareTimeBytes(nullptr, a), -1);

  // Unit codes 1 to 5 map to factors from one million down to 1/3600; an unknown code such as 0
  // gives 1.
  EXPECT_DOUBLE_EQ(TimeUnitFactor(1), 1000000.0);
  EXPECT_DOUBLE_EQ(TimeUnitFactor(2), 1000.0);
  EXPECT_DOUBLE_EQ(TimeUnitFactor(3), 1.0);
  EXPECT_DOUBLE_EQ(TimeUnitFactor(4), 1.0 / 60);
  EXPECT_DOUBLE_EQ(TimeUnitFactor(5), 1.0 / 3600);
  EXPECT_DOUBLE_EQ(TimeUnitFactor(0), 1.0);

  EXPECT_EQ(MinSecToSeconds(2, 5), 125u);
  unsigned m = 0;
  unsigned s = 0;
  SecondsToMinSec(125, &m, &s);
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(s, 5u);
  struct Case {
    unsigned total;
    const char* text;
  };
  // A zero part is left out of the text, so whole minutes show no seconds and under a minute shows
  // no minutes; 0 still reads "0 [sec]".
  for (const Case& c : {Case{125, "2[min] 5 [sec]"}, Case{120, "2 [min]"}, Case{5, "5 [sec]"}, Case{0, "0 [sec]"}}) {
    std::string out;
    FormatMinSec(c.total, out);
    EXPECT_EQ(out, c.text);
  }

  const SYSTEMTIME st = MakeSystemTime(2022, 3, 5, 9, 7, 41);
  int y, mo, d, h, mi, sec;
  EXPECT_EQ(SplitSystemTime(&st, &y, &mo, &d, &h, &mi, &sec), 0);
  // Packing the fields into one number checks the date and the time of day with one comparison
  // each.
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20220305);
  EXPECT_EQ(h * 10000 + mi * 100 + sec, 90741);
}

}  // namespace
