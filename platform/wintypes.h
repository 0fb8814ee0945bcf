#pragma once
// The fixed-width basic types that the program's records and interfaces use.
// Text is 8-bit Windows-1252 throughout; std::string carries it.

#include <cstdint>

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LPCSTR = const char*;
using LPSTR = char*;

#ifndef TRUE
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

// Room for a whole path with its terminator: a path keeps at most 259 characters.
constexpr int MAX_PATH = 260;

// A rectangle in pixels: right and bottom lie just outside it.
struct RECT {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// Date and time fields, each a WORD.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// A 64-bit count of 100-nanosecond steps since 1 January 1601, low half first.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
