/*
 * Converts between numbers and the characters in m_achHex, one character per 4-bit digit, highest
 * first. Each HexTo call reads a fixed count of leading characters and keeps the result in its own
 * field. Each ToHex call overwrites only the leading characters it needs.
 */
#include "tools_source/hexlib.h"

namespace {

char DigitChar(unsigned d) { return static_cast<char>(0x30 | (d & 0x0F)); }

// Value of the first count characters, highest digit first.
DWORD ReadDigits(const char* p, int count) {
  DWORD v = 0;
  // Each character adds one digit from its low four bits: "1?" gives (1 << 4) | 15 = 31.
  for (int i = 0; i < count; i++) v = (v << 4) | (static_cast<BYTE>(p[i]) & 0x0Fu);
  return v;
}

}  // namespace

CHexLib::CHexLib() : m_byValue(0), m_wValue(0), m_dwValue(0), m_achHex{} {}

BYTE CHexLib::HexToByte() {
  m_byValue = static_cast<BYTE>(ReadDigits(m_achHex, 2));
  return m_byValue;
}

WORD CHexLib::HexToWord() {
  m_wValue = static_cast<WORD>(ReadDigits(m_achHex, 4));
  return m_wValue;
}

DWORD CHexLib::HexToDword() {
  m_dwValue = ReadDigits(m_achHex, 8);
  return m_dwValue;
}

void CHexLib::ByteToHex(BYTE b) {
  m_achHex[0] = DigitChar(b >> 4);
  m_achHex[1] = DigitChar(b);
}

void CHexLib::WordToHex(WORD w) {
  // Shifts of 12, 8, 4 and 0 pick the digits from highest to lowest; DigitChar drops the higher
  // bits.
  for (int i = 0; i < 4; i++) m_achHex[i] = DigitChar(static_cast<unsigned>(w) >> (12 - 4 * i));
}
