/*
 * Converts between FILETIME counts of 100 ns steps, split DWORD halves, SYSTEMTIME fields and Unix
 * seconds. It also shifts times by seconds, measures differences in coarse steps and formats local
 * times as fixed-width text. Most functions do their arithmetic on one 64-bit count through ToU64
 * and ToFileTime, and use UtcToLocalFields and FormatInto for zone conversion and bounded
 * formatting. SetParts and SetInt skip null output pointers. GetSystemTimeFields keeps its last
 * reading in a file-wide SYSTEMTIME.
 */
#include "tools_source/timetools.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace {

// These count 100 ns steps: 10,000,000 per second and 10,000 per millisecond.
constexpr std::int64_t kStepsPerSecond = 10000000;
constexpr std::int64_t kStepsPerMs = 10000;

// Every GetSystemTimeFields call overwrites it before splitting it into the caller's ints.
SYSTEMTIME g_stNow;  // written by GetSystemTimeFields

std::uint64_t ToU64(DWORD lo, DWORD hi) { return (static_cast<std::uint64_t>(hi) << 32) | lo; }
std::uint64_t ToU64(const FILETIME& ft) { return ToU64(ft.dwLowDateTime, ft.dwHighDateTime); }

FILETIME ToFileTime(std::uint64_t v) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFULL);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

void SetParts(std::uint64_t v, DWORD* lo, DWORD* hi) {
  if (lo != nullptr) *lo = static_cast<DWORD>(v & 0xFFFFFFFFULL);
  if (hi != nullptr) *hi = static_cast<DWORD>(v >> 32);
}

void SetInt(int* p, int v) {
  if (p != nullptr) *p = v;
}

// Formats into buf only when the whole text fits; -1 otherwise, buf unchanged.
int FormatInto(char* buf, int size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int FormatInto(char* buf, int size, const char* fmt, ...) {
  char text[128];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  // This refuses a vsnprintf error, a text truncated in the 128-byte scratch buffer, or one
  // needing more than size - 1 bytes; e.g. the 19 characters of mode 0 need a size of 20.
  if (n < 0 || n >= static_cast<int>(sizeof(text)) || n >= size) return -1;
  // n + 1 copies the terminating NUL as well.
  std::memcpy(buf, text, static_cast<size_t>(n) + 1);
  return 0;
}

// UTC FILETIME count to local fields; false (fields zeroed) when it cannot be converted.
bool UtcToLocalFields(std::uint64_t utc, SYSTEMTIME* local) {
  const FILETIME ft = ToFileTime(utc);
  SYSTEMTIME st{};
  // A null zone argument selects the current zone; if either step fails, the fields are zeroed so
  // that callers never see partial data.
  if (FileTimeToSystemTime(&ft, &st) && SystemTimeToTzSpecificLocalTime(nullptr, &st, local)) return true;
  *local = SYSTEMTIME{};
  return false;
}

// A modulus below 1 returns the whole quotient; otherwise the quotient wraps at it, and the result
// is cut to 32 bits either way.
int Diff(const FILETIME* from, const FILETIME* to, std::uint64_t divisor, std::int64_t modulus, DWORD* out) {
  if (from == nullptr || to == nullptr || out == nullptr) return -1;
  // Integer division truncates: in 10 ms steps, both 150 ms and 159 ms give 15.
  const std::uint64_t d = (ToU64(*to) - ToU64(*from)) / divisor;
  *out = modulus >= 1 ? static_cast<DWORD>(d % static_cast<std::uint64_t>(modulus)) : static_cast<DWORD>(d);
  return 0;
}

}  // namespace

int GetLocalFileTime(DWORD* lo, DWORD* hi) {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  FILETIME ft{};
  // Local wall-clock fields become a FILETIME count here, so lo and hi hold local time, not UTC.
  SystemTimeToFileTime(&local, &ft);
  SetParts(ToU64(ft), lo, hi);
  return 0;
}

void FileTimeToSysTime(DWORD lo, DWORD hi, SYSTEMTIME* out) {
  if (out == nullptr) return;
  const FILETIME ft = ToFileTime(ToU64(lo, hi));
  if (!FileTimeToSystemTime(&ft, out)) *out = SYSTEMTIME{};
}

int FormatSystemTime(const SYSTEMTIME* st, char* buf, int size, int mode) {
  // 22 bytes hold the 21 characters of mode 1 plus its NUL.
  if (st == nullptr || buf == nullptr || size < 22) return -1;
  return FormatTimeFields(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, buf, size, mode);
}

int LocalFieldsToUtcFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                             WORD millisecond, DWORD* lo, DWORD* hi) {
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = hour;
  local.wMinute = minute;
  local.wSecond = second;
  local.wMilliseconds = millisecond;
  // The first conversion only tests that the local fields form a valid time; check is not used
  // afterwards.
  FILETIME check{};
  SYSTEMTIME utc{};
  FILETIME ft{};
  if (!SystemTimeToFileTime(&local, &check) || !TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !SystemTimeToFileTime(&utc, &ft)) {
    // On any failure, both halves are set to 0.
    SetParts(0, lo, hi);
    return -1;
  }
  SetParts(ToU64(ft), lo, hi);
  return 0;
}

int SplitSystemTime(const SYSTEMTIME* st, int* year, int* month, int* day, int* hour, int* minute, int* second) {
  const SYSTEMTIME fields = st != nullptr ? *st : SYSTEMTIME{};
  SetInt(year, fields.wYear);
  SetInt(month, fields.wMonth);
  SetInt(day, fields.wDay);
  SetInt(hour, fields.wHour);
  SetInt(minute, fields.wMinute);
  SetInt(second, fields.wSecond);
  // A null st still writes zeros to every given output before -1 is returned.
  return st != nullptr ? 0 : -1;
}

int UtcToLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local) {
  if (local == nullptr) return -1;
  if (utc == nullptr || !SystemTimeToTzSpecificLocalTime(nullptr, utc, local)) {
    *local = SYSTEMTIME{};
    return -1;
  }
  return 0;
}

int AddSecondsToSystemTime(const SYSTEMTIME* in, int seconds, SYSTEMTIME* out) {
  if (out == nullptr) return 0;
  FILETIME ft{};
  if (in == nullptr || !SystemTimeToFileTime(in, &ft)) {
    *out = SYSTEMTIME{};
    return 0;
  }
  // This is computed in signed 64 bits so that negative seconds can move the time back; a result
  // before the count's origin is refused below.
  const std::int64_t moved = static_cast<std::int64_t>(ToU64(ft)) + seconds * kStepsPerSecond;
  ft = ToFileTime(static_cast<std::uint64_t>(moved));
  if (moved < 0 || !FileTimeToSystemTime(&ft, out)) {
    *out = SYSTEMTIME{};
    return 0;
  }
  // Here 1 means success, unlike FormatTimeFields or Diff, which return 0 on success.
  return 1;
}

int AddSecondsToFileTime(const FILETIME* in, int seconds, FILETIME* out) {
  // Unsigned wraparound makes a negative shift subtract: -1 s adds 2^64 - 10,000,000, which is
  // 10,000,000 less modulo 2^64.
  if (in == nullptr || out == nullptr) return 0;
  *out = ToFileTime(ToU64(*in) + static_cast<std::uint64_t>(seconds * kStepsPerSecond));
  return 1;
}

int AddSecondsToFileTimeParts(DWORD lo, DWORD hi, int seconds, DWORD* outLo, DWORD* outHi) {
  SetParts(ToU64(lo, hi) + static_cast<std::uint64_t>(seconds * kStepsPerSecond), outLo, outHi);
  return 0;
}

void TimeTToFileTime(std::int32_t t, FILETIME* out) {
  if (out == nullptr) return;
  *out = ToFileTime(static_cast<std::uint64_t>(t * kStepsPerSecond + platform::kUnixEpochAs100ns));
}

int TimeTToFileTimeParts(std::int32_t t, DWORD* lo, DWORD* hi) {
  // The multiplication with kStepsPerSecond widens t to 64 bits before the epoch offset is added.
  SetParts(static_cast<std::uint64_t>(t * kStepsPerSecond + platform::kUnixEpochAs100ns), lo, hi);
  return 0;
}

int GetSystemFileTime(DWORD* lo, DWORD* hi) {
  SetParts(static_cast<std::uint64_t>(platform::UtcNow100ns()), lo, hi);
  return 0;
}

FILETIME GetSystemFileTimePlusMs(int ms) {
  // The millisecond offset is added in 64 bits; a negative ms yields a time in the past.
  return ToFileTime(static_cast<std::uint64_t>(platform::UtcNow100ns() + ms * kStepsPerMs));
}

BOOL IsFileTimeReached(const FILETIME* t) {
  if (t == nullptr) return FALSE;
  // This is TRUE once the current UTC count has reached or passed *t; a null t is never reached.
  return static_cast<std::uint64_t>(platform::UtcNow100ns()) >= ToU64(*t) ? TRUE : FALSE;
}

int FileTimeDiff100ms(const FILETIME* from, const FILETIME* to, int modulus, DWORD* out) {
  // 1,000,000 steps of 100 ns are 100 ms.
  return Diff(from, to, 1000000, modulus, out);
}

int FileTimeDiff10ms(const FILETIME* from, const FILETIME* to, int modulus, DWORD* out) {
  return Diff(from, to, 100000, modulus, out);
}

int GetElapsed10msWrapped(int n, DWORD startLo, DWORD startHi, DWORD* out) {
  // A start whose high half is 0 returns 0 at once, without writing *out.
  if (startHi == 0) return 0;
  const FILETIME start = ToFileTime(ToU64(startLo, startHi));
  const FILETIME now = ToFileTime(static_cast<std::uint64_t>(platform::UtcNow100ns()));
  // In 64 bits: n * 6,553,600 leaves the int range from n = 328 on.
  return Diff(&start, &now, 100000, static_cast<std::int64_t>(n) * 6553600, out) < 0 ? -1 : 0;
}

int GetSystemTimeFields(int* year, int* month, int* day, int* hour, int* minute, int* second) {
  GetSystemTime(&g_stNow);
  return SplitSystemTime(&g_stNow, year, month, day, hour, minute, second);
}

int FileTimeToLocalFields(DWORD lo, DWORD hi, int addSeconds, int* year, int* month, int* day, int* hour,
                          int* minute, int* second) {
  std::uint64_t utc = ToU64(lo, hi);
  // Only positive shifts are applied; zero or negative addSeconds leaves the time as given.
  if (addSeconds > 0) utc += static_cast<std::uint64_t>(addSeconds * kStepsPerSecond);
  SYSTEMTIME local{};
  const bool ok = UtcToLocalFields(utc, &local);
  // The fields are written even after a failed conversion; they are then all zero.
  SplitSystemTime(&local, year, month, day, hour, minute, second);
  return ok ? 0 : -1;
}

int FormatTimeFields(int year, int month, int day, int hour, int minute, int second, char* buf, int size, int mode) {
  if (buf == nullptr || size < 22) return -1;
  switch (mode) {
    case 0:
      return FormatInto(buf, size, "%02d %02d %4d %02d %02d %02d", day, month, year, hour, minute, second);
    case 1:
      return FormatInto(buf, size, "%02d.%02d.%4d - %02d:%02d:%02d", day, month, year, hour, minute, second);
    // Modes other than 0 and 1 return 0 and leave buf as it was.
    default:
      return 0;
  }
}

int FormatFileTime(DWORD lo, DWORD hi, int addSeconds, char* buf, int size, int mode) {
  if (size < 22) return -1;
  int year, month, day, hour, minute, second;
  if (FileTimeToLocalFields(lo, hi, addSeconds, &year, &month, &day, &hour, &minute, &second) != 0) return -1;
  return FormatTimeFields(year, month, day, hour, minute, second, buf, size, mode);
}

// Modes: 0 "dd mm yyyy hh mm ss", 1 "dd.mm.yyyy - hh:mm:ss", 2 "dd.mm.yyyy",
// 3 "hh:mm:ss", 4 "hh:mm", 5 "dd.mm.yyyy/hh:mm".
int FormatFileTimeLocal(const FILETIME* ft, char* buf, int size, unsigned mode) {
  if (ft == nullptr || buf == nullptr) return -1;
  if (size < 1) return -2;
  // buf is cleared first, so every failure after this point leaves an empty string; an unknown
  // mode returns 0 with buf empty.
  std::memset(buf, 0, static_cast<size_t>(size));
  if (size < 22) return -3;
  SYSTEMTIME t{};
  if (!UtcToLocalFields(ToU64(*ft), &t)) return -4;
  int rc = 0;
  switch (mode) {
    case 0:
      rc = FormatInto(buf, size, "%02d %02d %4d %02d %02d %02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                      t.wSecond);
      break;
    case 1:
      rc = FormatInto(buf, size, "%02d.%02d.%4d - %02d:%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                      t.wSecond);
      break;
    case 2:
      rc = FormatInto(buf, size, "%02d.%02d.%4d", t.wDay, t.wMonth, t.wYear);
      break;
    case 3:
      rc = FormatInto(buf, size, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
      break;
    case 4:
      rc = FormatInto(buf, size, "%02d:%02d", t.wHour, t.wMinute);
      break;
    case 5:
      rc = FormatInto(buf, size, "%02d.%02d.%4d/%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
      break;
    default:
      break;
  }
  return rc == 0 ? 0 : -3;
}

BOOL FileTimeToSystemTimeChecked(DWORD lo, DWORD hi, SYSTEMTIME* out) {
  if (out == nullptr) return FALSE;
  const FILETIME ft = ToFileTime(ToU64(lo, hi));
  if (FileTimeToSystemTime(&ft, out)) return TRUE;
  *out = SYSTEMTIME{};
  return FALSE;
}

int CompareLocalTimeOfDay(int hour, int minute, int second, int millisecond) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // A negative argument skips that field; the first mismatch returns 4 for hour through 7 for
  // millisecond, and 0 means all given fields match.
  if (hour >= 0 && hour != now.wHour) return 4;
  if (minute >= 0 && minute != now.wMinute) return 5;
  if (second >= 0 && second != now.wSecond) return 6;
  if (millisecond >= 0 && millisecond != now.wMilliseconds) return 7;
  return 0;
}

int GetLocalTimeOfDay(int* hour, int* minute, int* second, int* millisecond) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  SetInt(hour, now.wHour);
  SetInt(minute, now.wMinute);
  SetInt(second, now.wSecond);
  SetInt(millisecond, now.wMilliseconds);
  return 0;
}

int CompareTimeBytes(const BYTE* a, const BYTE* b) {
  if (a == nullptr || b == nullptr) return -1;
  // Bytes 6 down to 1 are compared with index 6 most significant, and index 0 is ignored; the
  // result is 1 when a is smaller and 2 when it is larger.
  for (int i = 6; i >= 1; --i) {
    if (a[i] < b[i]) return 1;
    if (a[i] > b[i]) return 2;
  }
  return 0;
}

// Only values 0 to 99 give proper BCD; e.g. 47 gives 7 + 16 * 4 = 0x47.
int ToBcd(int v) { return ((v % 10) & 0x0F) + 16 * ((v / 10) & 0x0F); }

double TimeUnitFactor(int unit) {
  switch (unit) {
    case 1:
      return 1000000.0;
    case 2:
      return 1000.0;
    case 3:
      return 1.0;
    case 4:
      return 1.0 / 60.0;
    case 5:
      return 1.0 / 3600.0;
    default:
      // Unlisted units give 1.0, the same factor as unit 3.
      return 1.0;
  }
}

unsigned MinSecToSeconds(unsigned minutes, unsigned seconds) { return minutes * 60 + seconds; }

void SecondsToMinSec(unsigned total, unsigned* minutes, unsigned* seconds) {
  // e.g. 125 s gives 2 minutes and 5 seconds, and MinSecToSeconds(2, 5) gives 125 back.
  if (minutes != nullptr) *minutes = total / 60;
  if (seconds != nullptr) *seconds = total % 60;
}

void FormatMinSec(unsigned total, std::string& out) {
  unsigned minutes = 0;
  unsigned seconds = 0;
  SecondsToMinSec(total, &minutes, &seconds);
  char buf[64];
  // A zero part is left out: 120 gives "2 [min]", and 0 gives "0 [sec]".
  if (minutes != 0 && seconds != 0) {
    std::snprintf(buf, sizeof(buf), "%u[min] %u [sec]", minutes, seconds);
  } else if (minutes == 0) {
    std::snprintf(buf, sizeof(buf), "%u [sec]", seconds);
  } else {
    std::snprintf(buf, sizeof(buf), "%u [min]", minutes);
  }
  out = buf;
}
