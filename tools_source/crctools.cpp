/*
 * Computes a reflected CRC-16 through a table built at compile time, and collects error lines that
 * Add appends, Take hands over while emptying, and Clear drops.
 */
#include "tools_source/crctools.h"

#include <cstdio>

#include "tools_source/logfile.h"

namespace {

// Reflected CRC-16 table of polynomial 0x1021 (0x8408 bit-reversed).
struct Crc16Table {
  WORD entry[256];
  constexpr Crc16Table() : entry{} {
    for (int i = 0; i < 256; ++i) {
      WORD crc = static_cast<WORD>(i);
      // Shifts right eight times, XORing 0x8408 whenever the dropped bit was 1; i=1 gives 0x1189,
      // as checked below.
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0x8408) : (crc >> 1);
      entry[i] = crc;
    }
  }
};

constexpr Crc16Table g_Crc16Table;
static_assert(g_Crc16Table.entry[1] == 0x1189 && g_Crc16Table.entry[128] == 0x8408);

}  // namespace

CErrorString::CErrorString() : m_szBuf{}, m_bHasText(0) {}

void CErrorString::Add(LPCSTR text, int id, int ret) {
  if (text != nullptr) m_strText += text;
  if (id > 0) {
    std::snprintf(m_szBuf, sizeof(m_szBuf), " (ID=%d)", id);
    m_strText += m_szBuf;
  }
  if (ret != 0) {
    std::snprintf(m_szBuf, sizeof(m_szBuf), " (Ret=%d)", ret);
    m_strText += m_szBuf;
  }
  m_strText += "\n";
  m_bHasText = 1;
}

const std::string& CErrorString::Take() {
  // Copied out first, so the returned reference outlives the clearing of m_strText.
  m_strResult = m_strText;
  m_strText.clear();
  m_bHasText = 0;
  return m_strResult;
}

void CErrorString::Clear() {
  m_strText.clear();
  m_bHasText = 0;
}

int Crc16(const BYTE* pData, WORD nLen, WORD* pCrc, BYTE bInit) {
  if (pCrc == nullptr) return REPORT(-1, "Null-Pointer");
  // bInit restarts at 0xFFFF; otherwise the stored value continues, so data can be summed in
  // pieces.
  WORD crc = bInit != 0 ? 0xFFFF : *pCrc;
  if (pData != nullptr) {
    for (WORD i = 0; i < nLen; ++i) {
      crc = static_cast<WORD>(g_Crc16Table.entry[(crc ^ pData[i]) & 0xFF] ^ (crc >> 8));
    }
  }
  *pCrc = crc;
  return 0;
}
