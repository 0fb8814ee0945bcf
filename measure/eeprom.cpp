/*
 * Reads little-endian fields out of the 261-byte image by offset, maps block numbers 1..4 to their
 * offsets and sizes, and keeps one check outcome per block. Offsets out of range and other block
 * numbers give 0, null or no change.
 */
#include "measure/eeprom.h"

#include <cstring>

CEepromImage::CEepromImage() { Clear(); }

void CEepromImage::Clear() {
  std::memset(m_Bytes, 0, sizeof(m_Bytes));
  for (int& c : m_nCheck) c = EEP_CHECK_NONE;
}

BYTE CEepromImage::GetU8(int nOfs) const {
  if (nOfs < 0 || nOfs >= EEP_IMAGE_SIZE) return 0;
  return m_Bytes[nOfs];
}

WORD CEepromImage::GetU16(int nOfs) const {
  // 259 is the last start that fits: bytes 259 and 260 end the image.
  if (nOfs < 0 || nOfs > EEP_IMAGE_SIZE - 2) return 0;
  return static_cast<WORD>(m_Bytes[nOfs] | (m_Bytes[nOfs + 1] << 8));
}

DWORD CEepromImage::GetU32(int nOfs) const {
  if (nOfs < 0 || nOfs > EEP_IMAGE_SIZE - 4) return 0;
  // The byte at nOfs is the lowest: bytes 01 02 03 04 read as 0x04030201.
  return static_cast<DWORD>(m_Bytes[nOfs]) | (static_cast<DWORD>(m_Bytes[nOfs + 1]) << 8) |
         (static_cast<DWORD>(m_Bytes[nOfs + 2]) << 16) | (static_cast<DWORD>(m_Bytes[nOfs + 3]) << 24);
}

int CEepromImage::BlockOffset(int nBlockNo) {
  switch (nBlockNo) {
    case EEP_BLOCK_CONFIG: return EEP_CONFIG_OFS;
    case EEP_BLOCK_HARDWARE: return EEP_HARDWARE_OFS;
    case EEP_BLOCK_WORK: return EEP_WORK_OFS;
    case EEP_BLOCK_ANALOGPT: return EEP_ANALOGPT_OFS;
    default: return -1;
  }
}

int CEepromImage::BlockSize(int nBlockNo) {
  switch (nBlockNo) {
    case EEP_BLOCK_CONFIG: return EEP_CONFIG_SIZE;
    case EEP_BLOCK_HARDWARE: return EEP_HARDWARE_SIZE;
    case EEP_BLOCK_WORK: return EEP_WORK_SIZE;
    case EEP_BLOCK_ANALOGPT: return EEP_ANALOGPT_SIZE;
    default: return 0;
  }
}

BYTE* CEepromImage::GetBlock(int nBlockNo, WORD* pLen) {
  const int nOfs = BlockOffset(nBlockNo);
  // Another block number gives length 0 along with the null pointer.
  if (pLen) *pLen = static_cast<WORD>(nOfs < 0 ? 0 : BlockSize(nBlockNo));
  return nOfs < 0 ? nullptr : m_Bytes + nOfs;
}

const BYTE* CEepromImage::GetBlock(int nBlockNo, WORD* pLen) const {
  // Shares the non-const lookup; nothing is written through it.
  return const_cast<CEepromImage*>(this)->GetBlock(nBlockNo, pLen);
}

int CEepromImage::GetCheckResult(int nBlockNo) const {
  // Numbers 1..4 index slots 0..3; any other reads as not checked.
  if (nBlockNo < 1 || nBlockNo > 4) return EEP_CHECK_NONE;
  return m_nCheck[nBlockNo - 1];
}

void CEepromImage::SetCheckResult(int nBlockNo, int nResult) {
  if (nBlockNo < 1 || nBlockNo > 4) return;
  m_nCheck[nBlockNo - 1] = nResult;
}
