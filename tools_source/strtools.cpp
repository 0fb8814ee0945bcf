/*
 * Builds std::string results from printf formats and converts numbers to and from text with the
 * locale-independent charconv routines. NumberStart prepares their input by skipping what
 * from_chars would not accept.
 */
#include "tools_source/strtools.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string StrFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  // The first vsnprintf consumes args, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    // One byte more for the NUL that vsnprintf writes, which is cut off again below; n <= 0 leaves
    // the result empty.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

void CopyFixedField(char* dst, std::size_t size, const char* src) {
  if (dst == nullptr || size == 0) return;
  // strnlen never reads more than size - 1 bytes of src; memmove copes with src overlapping dst.
  const std::size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
  if (n > 0) std::memmove(dst, src, n);
  std::memset(dst + n, 0, size - n);
}

namespace {

// Skips leading blanks and one "+"; null unless a decimal number follows, so
// that "+-5" reads as 0 (as with atof) and "nan" or "inf" never become a value.
const char* NumberStart(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  // from_chars accepts no leading "+", so it is skipped here; a "-" is left in place for
  // from_chars.
  const bool plus = *text == '+';
  if (plus) ++text;
  const char* digits = !plus && *text == '-' ? text + 1 : text;
  if (*digits == '.') ++digits;
  return *digits >= '0' && *digits <= '9' ? text : nullptr;
}

}  // namespace

double LeadingNumber(const char* text) {
  if (text == nullptr || (text = NumberStart(text)) == nullptr) return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
  return result.ec == std::errc() ? value : 0.0;
}

int LeadingInt(const char* text) {
  if (text == nullptr || (text = NumberStart(text)) == nullptr) return 0;
  int value = 0;
  // Parsing stops at the first non-digit, so "12.7" reads as 12; a value out of the int range
  // yields 0.
  const auto result = std::from_chars(text, text + std::strlen(text), value);
  return result.ec == std::errc() ? value : 0;
}

std::string FixedText(double value, int decimals) {
  char buf[400];  // the longest double in fixed notation with its decimals fits
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return std::string();
  return std::string(buf, result.ptr);
}

std::string IntText(long long value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}
