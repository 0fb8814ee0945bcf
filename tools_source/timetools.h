#pragma once
// Time and date helpers: clock reading, FILETIME/SYSTEMTIME conversion, formatting.
//
// Formatted times need buffers of at least 22 characters with the terminator.
// A formatter never writes past the size it is given: a text that does not fit
// (a five-digit year) fails with -1 and leaves the buffer as it was. A
// conversion that fails yields zeroed fields and a failure result.

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

// The current local time (not UTC) as a FILETIME; returns 0.
int GetLocalFileTime(DWORD* lo, DWORD* hi);

// FILETIME to date and time fields, without a time-zone change; nothing when
// out is null; zeroed fields when the value cannot be converted.
void FileTimeToSysTime(DWORD lo, DWORD hi, SYSTEMTIME* out);

// mode 0: "%02d %02d %4d %02d %02d %02d", mode 1: "%02d.%02d.%4d - %02d:%02d:%02d"
// (day, month, year, hour, minute, second); other modes leave buf unchanged.
// -1 when st or buf is null, size < 22 or the text does not fit; else 0.
int FormatSystemTime(const SYSTEMTIME* st, char* buf, int size, int mode);

// Local date and time fields to the UTC FILETIME; 0, or -1 (and 0 in both
// halves) when the fields form no valid time.
int LocalFieldsToUtcFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                             WORD millisecond, DWORD* lo, DWORD* hi);

// Copies the six fields out; returns 0.
int SplitSystemTime(const SYSTEMTIME* st, int* year, int* month, int* day, int* hour, int* minute, int* second);

// UTC fields to local fields with the current time-zone rules; 0, or -1 with zeroed fields.
int UtcToLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local);

// Adds seconds (may be negative) through a FILETIME; 1, or 0 with zeroed fields.
int AddSecondsToSystemTime(const SYSTEMTIME* in, int seconds, SYSTEMTIME* out);
int AddSecondsToFileTime(const FILETIME* in, int seconds, FILETIME* out);  // 1
int AddSecondsToFileTimeParts(DWORD lo, DWORD hi, int seconds, DWORD* outLo, DWORD* outHi);  // 0

// Seconds since 1970 (UTC) to a FILETIME.
void TimeTToFileTime(std::int32_t t, FILETIME* out);
int TimeTToFileTimeParts(std::int32_t t, DWORD* lo, DWORD* hi);  // 0

// The current UTC time as a FILETIME; returns 0.
int GetSystemFileTime(DWORD* lo, DWORD* hi);
// The current UTC time plus ms milliseconds.
FILETIME GetSystemFileTimePlusMs(int ms);
// 1 when the current UTC time is t or later (whole 64-bit count).
BOOL IsFileTimeReached(const FILETIME* t);

// (to - from) in tenths / hundredths of a second as unsigned 64-bit; out :=
// that modulo modulus when modulus >= 1, else its low 32 bits; returns 0.
int FileTimeDiff100ms(const FILETIME* from, const FILETIME* to, int modulus, DWORD* out);
int FileTimeDiff10ms(const FILETIME* from, const FILETIME* to, int modulus, DWORD* out);
// Hundredths of a second from the UTC start to now, modulo n * 6,553,600;
// nothing when startHi is 0; returns 0.
int GetElapsed10msWrapped(int n, DWORD startLo, DWORD startHi, DWORD* out);

// The current UTC fields; returns 0.
int GetSystemTimeFields(int* year, int* month, int* day, int* hour, int* minute, int* second);
// UTC FILETIME (plus addSeconds when above 0) to local fields; 0, or -1 with zeroed fields.
int FileTimeToLocalFields(DWORD lo, DWORD hi, int addSeconds, int* year, int* month, int* day, int* hour,
                          int* minute, int* second);
// Modes 0 and 1 as FormatSystemTime; -1 when buf is null, size < 22 or the text does not fit.
int FormatTimeFields(int year, int month, int day, int hour, int minute, int second, char* buf, int size, int mode);
// FileTimeToLocalFields, then FormatTimeFields; -1 also when the conversion fails.
int FormatFileTime(DWORD lo, DWORD hi, int addSeconds, char* buf, int size, int mode);

// A UTC FILETIME as local time in mode 0 to 5 (see the .cpp). -1 for a null
// pointer, -2 for size < 1, -3 for size < 22 (buf cleared), -4 when the time
// cannot be converted (buf cleared); else 0 (mode above 5: buf empty).
int FormatFileTimeLocal(const FILETIME* ft, char* buf, int size, unsigned mode);

// FILETIME to fields; FALSE (and zeroed fields) when it cannot be converted or out is null.
BOOL FileTimeToSystemTimeChecked(DWORD lo, DWORD hi, SYSTEMTIME* out);

// 0 when the current local time matches every non-negative argument; else 4,
// 5, 6 or 7 for the first that differs (hour, minute, second, millisecond).
int CompareLocalTimeOfDay(int hour, int minute, int second, int millisecond);
// The current local time of day; returns 0.
int GetLocalTimeOfDay(int* hour, int* minute, int* second, int* millisecond);

// Compares bytes 6 down to 1: 1 when a is smaller at the first difference, 2
// when larger, 0 when equal, -1 when a pointer is null.
int CompareTimeBytes(const BYTE* a, const BYTE* b);

// Two decimal digits (0 to 99) as one packed BCD byte.
int ToBcd(int v);

// Factor that turns seconds into 1: micro-, 2: milliseconds, 3: seconds,
// 4: minutes, 5: hours; 1.0 for any other unit.
double TimeUnitFactor(int unit);

unsigned MinSecToSeconds(unsigned minutes, unsigned seconds);
void SecondsToMinSec(unsigned total, unsigned* minutes, unsigned* seconds);
// "%d[min] %d [sec]", "%d [min]" when the seconds are 0, "%d [sec]" when the minutes are 0.
void FormatMinSec(unsigned total, std::string& out);
