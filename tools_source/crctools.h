#pragma once
// Error-text collector and the CRC-16 of the module's EEPROM blocks and the user list.

#include <string>

#include "platform/wintypes.h"

// Collects one line per failure for a message box shown later, and hands it over once.
class CErrorString {
 public:
  CErrorString();

  // Appends text, " (ID=%d)" when id > 0, " (Ret=%d)" when ret != 0, and "\n".
  void Add(LPCSTR text, int id = 0, int ret = 0);
  // Hands the collected text over and empties it; valid until the next Take.
  const std::string& Take();
  void Clear();
  BYTE HasText() const { return m_bHasText; }

 private:
  std::string m_strText;
  std::string m_strResult;
  char m_szBuf[80];
  BYTE m_bHasText;
};

// CRC-16/MCRF4XX (reflected 0x1021, start 0xFFFF, no final XOR). bInit starts
// a computation; otherwise *pCrc is continued. Returns 0, or -1 for a null pCrc.
int Crc16(const BYTE* pData, WORD nLen, WORD* pCrc, BYTE bInit);
