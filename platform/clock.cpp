/*
 * Provides the Win32 time calls on a POSIX clock. Calendar time is a signed count of 100 ns steps
 * since 1601, the FILETIME count, read from CLOCK_REALTIME or from the manual clock's atomics, and
 * turned into SYSTEMTIME fields and back by day-count arithmetic moved between the 1970 and 1601
 * epochs. The monotonic clock is CLOCK_MONOTONIC in milliseconds plus an offset that UseRealClock
 * raises, so leaving the manual clock never sets it back. Local time goes through localtime_r and
 * mktime and so follows TZ as SetTimeZone sets it.
 */
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr std::int64_t k100nsPerMs = 10000;
constexpr std::int64_t k100nsPerSecond = 10000000;
// 86400 seconds per day give 864,000,000,000 steps a day.
constexpr std::int64_t k100nsPerDay = 86400 * k100nsPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDays1601To1970 = 134774;

// While true, UtcNow100ns and MonotonicMs return the manual atomics instead of reading the system
// clocks.
std::atomic<bool> g_manual{false};
std::atomic<std::int64_t> g_manualUtc{0};
std::atomic<std::int64_t> g_manualMono{0};
// Calendar step after each reading of the manual clock, in 100 ns.
std::atomic<std::int64_t> g_manualStep{0};
// Added to the real monotonic clock, so that leaving the manual clock never
// moves the monotonic clock back (a pending time-out would hang).
std::atomic<std::int64_t> g_monoOffset{0};

std::int64_t RealUtc100ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // tv_nsec / 100 drops anything finer than 100 ns.
  return platform::kUnixEpochAs100ns + static_cast<std::int64_t>(ts.tv_sec) * k100nsPerSecond + ts.tv_nsec / 100;
}

std::int64_t RealMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are cut to whole milliseconds.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// C++ division truncates toward zero; this rounds down instead: FloorDiv(-1, 400) is -1 where -1 /
// 400 is 0, so dates before 1970 fall into the right 400-year era.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// 1900 is not a leap year, 2000 is.
bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must lie in 1..12 to index the table; ValidFields tests the month first, and && stops at the
  // first false test.
  return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so that a leap day is the last day of its year; January and
  // February belong to the year before.
  y -= m <= 2;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Day of that March-based year: 1 March gives (0+2)/5 + 0 = 0, 1 January gives (1530+2)/5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked: 1970-01-01 gives y 1969, era 4, yoe 369, doe 135080, and 4*146097 + 135080 - 719468 =
  // 0.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: z = 0 gives 1970-01-01, z = -1 gives 1969-12-31 through FloorDiv.
void CivilFromDays(std::int64_t z, std::int64_t* y, int* m, int* d) {
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // doe is the day within a 400-year era, and yoe the year within it, 0 to 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

// Years 1601 to 30827 only, no leap second (wSecond 60 is refused); wDayOfWeek is not looked at.
bool ValidFields(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
         st.wMilliseconds < 1000;
}

// Any non-negative count gives fields (years up to 30828).
void CountToFields(std::int64_t count, SYSTEMTIME* st) {
  // count must not be negative: then / and % give the day number and the time of day directly.
  const std::int64_t days = count / k100nsPerDay;
  std::int64_t rest = count % k100nsPerDay;
  std::int64_t y = 0;
  int m = 0;
  int d = 0;
  // The day count is from 1601, CivilFromDays counts from 1970, hence the shift.
  CivilFromDays(days - kDays1601To1970, &y, &m, &d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = static_cast<WORD>(rest / (3600 * k100nsPerSecond));
  rest %= 3600 * k100nsPerSecond;
  st->wMinute = static_cast<WORD>(rest / (60 * k100nsPerSecond));
  rest %= 60 * k100nsPerSecond;
  st->wSecond = static_cast<WORD>(rest / k100nsPerSecond);
  rest %= k100nsPerSecond;
  st->wMilliseconds = static_cast<WORD>(rest / k100nsPerMs);
}

std::int64_t FileTimeToCount(const FILETIME& ft) {
  const std::uint64_t u = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // A count with its top bit set becomes -1, which every caller refuses: FileTimeToSystemTime
  // tests for it, and both zone conversions reject negative counts.
  return u > 0x7FFFFFFFFFFFFFFFull ? -1 : static_cast<std::int64_t>(u);
}

void CountToFileTime(std::int64_t count, FILETIME* ft) {
  const auto u = static_cast<std::uint64_t>(count);
  ft->dwLowDateTime = static_cast<DWORD>(u & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(u >> 32);
}

}  // namespace

namespace platform {

std::int64_t UtcNow100ns() {
  if (!g_manual.load()) return RealUtc100ns();
  // fetch_add returns the value before the step: with a 1 ms step readings give t, t + 10000, t +
  // 20000.
  return g_manualUtc.fetch_add(g_manualStep.load());
}

// The offset applies in real mode only; the manual value is returned as stored.
std::int64_t MonotonicMs() { return g_manual.load() ? g_manualMono.load() : RealMonotonicMs() + g_monoOffset.load(); }

void UseManualClock(std::int64_t utc100ns) {
  // Go on from where the monotonic clock stands now.
  g_manualMono.store(MonotonicMs());
  g_manualUtc.store(utc100ns);
  g_manualStep.store(0);
  // The flag is set last, so the manual values are in place before any reader turns to them.
  g_manual.store(true);
}

// Milliseconds become 100 ns steps: 1 ms is 10000.
void SetManualStepPerReadMs(std::int64_t ms) { g_manualStep.store(ms * k100nsPerMs); }

void SetManualUtc(std::int64_t utc100ns) { g_manualUtc.store(utc100ns); }

// Both clocks move by the same time: 5 ms adds 50000 to UTC and 5 to the monotonic clock.
void AdvanceClockMs(std::int64_t ms) {
  g_manualUtc.fetch_add(ms * k100nsPerMs);
  g_manualMono.fetch_add(ms);
}

void UseRealClock() {
  if (!g_manual.load()) return;
  // Example: manual at 10000 ms and real plus offset at 9000 ms give 1000 more offset, so
  // MonotonicMs goes on from 10000; when the real clock is ahead the offset stays and the clock
  // jumps forward.
  const std::int64_t behind = g_manualMono.load() - (RealMonotonicMs() + g_monoOffset.load());
  if (behind > 0) g_monoOffset.fetch_add(behind);
  g_manual.store(false);
  g_manualStep.store(0);
}

bool IsManualClock() { return g_manual.load(); }

void SetTimeZone(const char* tz) {
  if (tz != nullptr) {
    setenv("TZ", tz, 1);
  } else {
    unsetenv("TZ");
  }
  // tzset reloads TZ, so later localtime_r and mktime calls use the new zone.
  tzset();
}

bool UtcFieldsTo100ns(const SYSTEMTIME& st, std::int64_t* out) {
  if (!ValidFields(st)) return false;
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
  *out = days * k100nsPerDay +
         ((static_cast<std::int64_t>(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * k100nsPerSecond +
         static_cast<std::int64_t>(st.wMilliseconds) * k100nsPerMs;
  return true;
}

bool UtcToLocal100ns(std::int64_t utc100ns, std::int64_t* local100ns) {
  if (utc100ns < 0) return false;
  // Rounding down to whole seconds also holds before 1970; localtime_r gives in tm_gmtoff the
  // zone's offset at that very instant.
  const time_t secs = static_cast<time_t>(FloorDiv(utc100ns - kUnixEpochAs100ns, k100nsPerSecond));
  tm fields{};
  if (localtime_r(&secs, &fields) == nullptr) return false;
  const std::int64_t offset = static_cast<std::int64_t>(fields.tm_gmtoff) * k100nsPerSecond;
  // A positive offset could overflow, so it is tested before the add; a negative one is caught by
  // local < 0.
  if (offset > 0 && utc100ns > INT64_MAX - offset) return false;
  const std::int64_t local = utc100ns + offset;
  if (local < 0) return false;
  *local100ns = local;
  return true;
}

bool LocalToUtc100ns(std::int64_t local100ns, std::int64_t* utc100ns) {
  if (local100ns < 0) return false;
  SYSTEMTIME st{};
  // The local count is split into fields that mktime reads as local time in the current zone.
  CountToFields(local100ns, &st);
  tm fields{};
  fields.tm_year = st.wYear - 1900;
  fields.tm_mon = st.wMonth - 1;
  fields.tm_mday = st.wDay;
  fields.tm_hour = st.wHour;
  fields.tm_min = st.wMinute;
  fields.tm_sec = st.wSecond;
  // -1 lets mktime decide for itself whether daylight saving applies.
  fields.tm_isdst = -1;
  errno = 0;
  const time_t secs = mktime(&fields);
  // -1 is also a real result, one second before 1970 UTC, so only errno set tells a failure.
  if (secs == static_cast<time_t>(-1) && errno != 0) return false;
  const std::int64_t s = static_cast<std::int64_t>(secs);
  // Years up to 30828 fit; anything further is out of range.
  if (s > (INT64_MAX - kUnixEpochAs100ns) / k100nsPerSecond - 1) return false;
  // mktime works in whole seconds; the part under a second comes back from the local count, e.g.
  // 123 ms stays 123 ms.
  const std::int64_t utc = kUnixEpochAs100ns + s * k100nsPerSecond + local100ns % k100nsPerSecond;
  if (utc < 0) return false;
  *utc100ns = utc;
  return true;
}

}  // namespace platform

void GetSystemTime(SYSTEMTIME* st) {
  if (st == nullptr) return;
  CountToFields(platform::UtcNow100ns(), st);
}

void GetLocalTime(SYSTEMTIME* st) {
  if (st == nullptr) return;
  const std::int64_t utc = platform::UtcNow100ns();
  std::int64_t local = utc;
  // When the zone conversion fails, the UTC fields are shown as local.
  if (!platform::UtcToLocal100ns(utc, &local)) local = utc;
  CountToFields(local, st);
}

void GetSystemTimeAsFileTime(FILETIME* ft) {
  if (ft == nullptr) return;
  CountToFileTime(platform::UtcNow100ns(), ft);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  std::int64_t count = 0;
  if (st == nullptr || ft == nullptr || !platform::UtcFieldsTo100ns(*st, &count)) return FALSE;
  CountToFileTime(count, ft);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (ft == nullptr || st == nullptr) return FALSE;
  const std::int64_t count = FileTimeToCount(*ft);
  if (count < 0) return FALSE;
  CountToFields(count, st);
  return TRUE;
}

// Unlike Windows, which applies today's offset to any date, these use the
// zone's rules at the date converted.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (utc == nullptr || local == nullptr) return FALSE;
  std::int64_t out = 0;
  if (!platform::UtcToLocal100ns(FileTimeToCount(*utc), &out)) return FALSE;
  CountToFileTime(out, local);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  if (local == nullptr || utc == nullptr) return FALSE;
  std::int64_t out = 0;
  if (!platform::LocalToUtc100ns(FileTimeToCount(*local), &out)) return FALSE;
  CountToFileTime(out, utc);
  return TRUE;
}

// Only the current zone is known here; any other zone is refused.
BOOL SystemTimeToTzSpecificLocalTime(const void* tz, const SYSTEMTIME* utc, SYSTEMTIME* local) {
  // A non-null tz is refused, as are fields that fail validation or a count the zone conversion
  // cannot take.
  std::int64_t in = 0;
  std::int64_t out = 0;
  if (tz != nullptr || utc == nullptr || local == nullptr || !platform::UtcFieldsTo100ns(*utc, &in) ||
      !platform::UtcToLocal100ns(in, &out)) {
    return FALSE;
  }
  CountToFields(out, local);
  return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const void* tz, const SYSTEMTIME* local, SYSTEMTIME* utc) {
  // The local fields are read as if UTC only to turn them into a count, which LocalToUtc100ns then
  // treats as local time.
  std::int64_t in = 0;
  std::int64_t out = 0;
  if (tz != nullptr || local == nullptr || utc == nullptr || !platform::UtcFieldsTo100ns(*local, &in) ||
      !platform::LocalToUtc100ns(in, &out)) {
    return FALSE;
  }
  CountToFields(out, utc);
  return TRUE;
}
