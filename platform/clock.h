#pragma once
// The program's one clock source.
//
// Calendar time is UTC with milliseconds, and local time is derived from it
// through the process time zone (TZ). Time-outs use the separate monotonic
// clock, so that setting the calendar clock never hangs or expires one.
// Tests switch to a manual clock and move both clocks by hand.

#include <cstdint>

#include "platform/wintypes.h"

namespace platform {

// 100 ns steps from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochAs100ns = 116444736000000000LL;

// Current UTC time as 100 ns steps since 1601 (a FILETIME count).
std::int64_t UtcNow100ns();

// Milliseconds on the monotonic clock; only differences mean anything.
std::int64_t MonotonicMs();

// Test control. While the manual clock is on, both clocks stand still until
// moved: SetManualUtc jumps the calendar clock only, AdvanceClockMs moves both.
void UseManualClock(std::int64_t utc100ns);
void SetManualUtc(std::int64_t utc100ns);
void AdvanceClockMs(std::int64_t ms);
// Each reading of the manual calendar clock then moves it on by ms (0: it
// stands still), so that two readings never agree. Ends with the manual clock.
void SetManualStepPerReadMs(std::int64_t ms);
void UseRealClock();
bool IsManualClock();

// Sets the process time zone (TZ, e.g. "Europe/Berlin" or "UTC") for local time;
// null goes back to the system's zone.
void SetTimeZone(const char* tz);

// Between UTC and local 100 ns counts with the zone's rules at that date
// (daylight saving included); false when out of range. A local time that
// occurs twice or not at all is resolved by mktime.
bool UtcToLocal100ns(std::int64_t utc100ns, std::int64_t* local100ns);
bool LocalToUtc100ns(std::int64_t local100ns, std::int64_t* utc100ns);

// UTC time of the calendar fields given as UTC (ignores wDayOfWeek); false on invalid fields.
bool UtcFieldsTo100ns(const SYSTEMTIME& st, std::int64_t* out);

}  // namespace platform

// Win32-style time functions on the clock above.
void GetSystemTime(SYSTEMTIME* st);  // UTC fields
void GetLocalTime(SYSTEMTIME* st);   // local fields
void GetSystemTimeAsFileTime(FILETIME* ft);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
BOOL SystemTimeToTzSpecificLocalTime(const void* tz /* null: current zone */, const SYSTEMTIME* utc,
                                     SYSTEMTIME* local);
BOOL TzSpecificLocalTimeToSystemTime(const void* tz /* null: current zone */, const SYSTEMTIME* local,
                                     SYSTEMTIME* utc);
