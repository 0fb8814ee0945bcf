#include "platform/fspath.h"

namespace {

// The characters of the bytes 80 to 9F; the open ones stand for themselves.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

char32_t CharOf(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

// The byte of a character, or -1 when the code page has none.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c) return 0x80 + i;
  }
  return -1;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One character from the start of s, strictly by the UTF-8 rules (no
// overlong forms, no surrogates, nothing above U+10FFFF). *used is its
// length, or 1 for a byte that starts no character; false then.
bool NextChar(std::string_view s, char32_t* c, std::size_t* used) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = at(0);
  *used = 1;
  if (b < 0x80) {
    *c = b;
    return true;
  }
  std::size_t n = 0;
  char32_t min = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    min = 0x80;
    *c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    min = 0x800;
    *c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    min = 0x10000;
    *c = b & 0x07;
  } else {
    return false;
  }
  if (s.size() < n) return false;
  for (std::size_t i = 1; i < n; ++i) {
    if ((at(i) & 0xC0) != 0x80) return false;
    *c = (*c << 6) | (at(i) & 0x3F);
  }
  if (*c < min || *c > 0x10FFFF || (*c >= 0xD800 && *c <= 0xDFFF)) return false;
  *used = n;
  return true;
}

bool IsAscii(std::string_view s) {
  for (char ch : s) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string ToSystemPath(std::string_view path) {
  if (IsAscii(path)) return std::string(path);
  std::string out;
  out.reserve(path.size() + path.size() / 2);
  for (char ch : path) AppendUtf8(CharOf(static_cast<unsigned char>(ch)), &out);
  return out;
}

bool FromSystemPath(std::string_view system, std::string* path) {
  path->clear();
  if (IsAscii(system)) {
    path->assign(system);
    return true;
  }
  path->reserve(system.size());
  bool whole = true;
  while (!system.empty()) {
    char32_t c = 0;
    std::size_t used = 1;
    const int byte = NextChar(system, &c, &used) ? ByteOf(c) : -1;
    if (byte < 0) {
      whole = false;
      path->push_back('?');
    } else {
      path->push_back(static_cast<char>(byte));
    }
    system.remove_prefix(used);
  }
  return whole;
}
