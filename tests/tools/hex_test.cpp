/*
 * Tests CHexLib, which converts between values and the eight characters in m_achHex. Reading takes
 * the low four bits of each character, and writing produces '0' plus each digit. HexToByte,
 * HexToWord and HexToDword read the first 2, 4 or 8 characters and also store the result in
 * m_byValue, m_wValue or m_dwValue. ByteToHex and WordToHex write only their own 2 or 4
 * characters. A new object starts with all characters and values zero.
 */
#include "tools_source/hexlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct HexCase {
  const char* chars;  // characters 0 to 7 as far as they are used
  int digits;         // 2 byte, 4 word, 8 double word
  DWORD value;
  bool written;       // ByteToHex or WordToHex gives the characters
};

// "AF" reads as 0x16: 'A' is 0x41 and 'F' is 0x46, and their low bits are 1 and 6. Writing 0xAF
// gives ":?", because ':' is '0' + 10.
const HexCase kCases[] = {
    {"00", 2, 0x00, true},
    {":?", 2, 0xAF, true},
    {"5:", 2, 0x5A, true},
    {"??", 2, 0xFF, true},
    {"AF", 2, 0x16, false},  // low four bits of each character
    {"af", 2, 0x16, false},
    {"0000", 4, 0x0000, true},
    {"1234", 4, 0x1234, true},
    {":;<=", 4, 0xABCD, true},
    {"????", 4, 0xFFFF, true},
    {"12345678", 8, 0x12345678, false},
    {"?>=<;:98", 8, 0xFEDCBA98, false},
    {"????????", 8, 0xFFFFFFFF, false},
};

TEST(HexLib, ConvertsEachWidthBothWays) {
  for (const HexCase& c : kCases) {
    SCOPED_TRACE(c.chars);
    CHexLib hex;
    std::memcpy(hex.m_achHex, c.chars, static_cast<size_t>(c.digits));
    switch (c.digits) {
      case 2:
        EXPECT_EQ(c.value, hex.HexToByte());
        EXPECT_EQ(c.value, hex.m_byValue);
        break;
      case 4:
        EXPECT_EQ(c.value, hex.HexToWord());
        EXPECT_EQ(c.value, hex.m_wValue);
        break;
      default:
        EXPECT_EQ(c.value, hex.HexToDword());
        EXPECT_EQ(c.value, hex.m_dwValue);
        break;
    }
    if (!c.written) continue;
    CHexLib out;
    // Filling with 'x' shows that characters past the value's width stay untouched.
    std::memset(out.m_achHex, 'x', sizeof out.m_achHex);
    if (c.digits == 2)
      out.ByteToHex(static_cast<BYTE>(c.value));
    else
      out.WordToHex(static_cast<WORD>(c.value));
    const std::string expected = std::string(c.chars) + std::string(8 - static_cast<size_t>(c.digits), 'x');
    EXPECT_EQ(expected, std::string(out.m_achHex, 8)) << "only the value's own characters change";
  }
}

TEST(HexLib, StartsWithAllCharactersAndValuesZero) {
  CHexLib hex;
  EXPECT_EQ(std::string(8, '\0'), std::string(hex.m_achHex, 8));
  EXPECT_EQ(0u, hex.m_byValue);
  EXPECT_EQ(0u, hex.m_wValue);
  EXPECT_EQ(0u, hex.m_dwValue);
  EXPECT_EQ(0u, hex.HexToDword());
}

}  // namespace
