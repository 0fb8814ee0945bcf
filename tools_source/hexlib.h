#pragma once
// 8-, 16- and 32-bit values as characters, one per 4-bit digit, highest digit
// first. A digit d is written as 0x30 | d (10 to 15 become ":" to "?"), and
// reading takes the low four bits of each character.

#include "platform/wintypes.h"

class CHexLib {
 public:
  CHexLib();
  virtual ~CHexLib() = default;

  BYTE HexToByte();    // from characters 0 and 1
  WORD HexToWord();    // from characters 0 to 3
  DWORD HexToDword();  // from characters 0 to 7
  void ByteToHex(BYTE b);
  void WordToHex(WORD w);

  // Last values read from the characters.
  BYTE m_byValue;
  WORD m_wValue;
  DWORD m_dwValue;
  // The characters, not terminated.
  char m_achHex[8];
};
