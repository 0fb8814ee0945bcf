#pragma once
// Time and date helpers: clock reading, FILETIME/SYSTEMTIME conversion, formatting.

#include "platform/wintypes.h"

// The current local time (not UTC) as a FILETIME; returns 0.
int GetLocalFileTime(DWORD* lo, DWORD* hi);

// FILETIME to date and time fields, without a time-zone change; nothing when out is null.
void FileTimeToSysTime(DWORD lo, DWORD hi, SYSTEMTIME* out);

// mode 0: "%02d %02d %4d %02d %02d %02d", mode 1: "%02d.%02d.%4d - %02d:%02d:%02d"
// (day, month, year, hour, minute, second); -1 when st or buf is null or size < 22.
int FormatSystemTime(const SYSTEMTIME* st, char* buf, int size, int mode);

// Local date and time fields to the UTC FILETIME; returns 0.
int LocalFieldsToUtcFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                             WORD millisecond, DWORD* lo, DWORD* hi);
