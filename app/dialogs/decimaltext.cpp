#include "app/dialogs/decimaltext.h"

#include <charconv>
#include <cmath>
#include <string>

bool ParseDecimalText(std::string_view text, double* value) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);

  // Rebuilt in the "C" form that from_chars reads: no word ("inf", "nan"),
  // no hexadecimal, no thousands.
  std::string number;
  std::size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    if (text[p] == '-') number += '-';
    ++p;
  }
  int digits = 0;
  bool point = false;
  for (; p < text.size(); ++p) {
    const char c = text[p];
    if (c >= '0' && c <= '9') {
      number += c;
      ++digits;
    } else if ((c == '.' || c == ',') && !point) {
      number += '.';
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    number += 'e';
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) number += text[p++];
    int expDigits = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p, ++expDigits) number += text[p];
    if (expDigits == 0) return false;
  }
  if (p != text.size()) return false;

  double v = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}
