#pragma once
// In-memory copy of the measuring module's EEPROM: four blocks, each ending in
// its CRC-16, laid one after the other in 261 bytes. Fields are little-endian
// and read byte by byte, never through a cast of the bytes to a struct.

#include "platform/wintypes.h"

// Block numbers as the block request names them.
constexpr int EEP_BLOCK_CONFIG = 1;
constexpr int EEP_BLOCK_HARDWARE = 2;
constexpr int EEP_BLOCK_WORK = 3;
constexpr int EEP_BLOCK_ANALOGPT = 4;

// Image offsets and sizes of the blocks.
constexpr int EEP_ANALOGPT_OFS = 0, EEP_ANALOGPT_SIZE = 108;
constexpr int EEP_CONFIG_OFS = 108, EEP_CONFIG_SIZE = 54;
constexpr int EEP_HARDWARE_OFS = 162, EEP_HARDWARE_SIZE = 68;
constexpr int EEP_WORK_OFS = 230, EEP_WORK_SIZE = 31;
constexpr int EEP_IMAGE_SIZE = 261;
static_assert(EEP_ANALOGPT_OFS + EEP_ANALOGPT_SIZE == EEP_CONFIG_OFS);
static_assert(EEP_CONFIG_OFS + EEP_CONFIG_SIZE == EEP_HARDWARE_OFS);
static_assert(EEP_HARDWARE_OFS + EEP_HARDWARE_SIZE == EEP_WORK_OFS);
static_assert(EEP_WORK_OFS + EEP_WORK_SIZE == EEP_IMAGE_SIZE);

// Image offsets of the fields (u8, u16 or u32, arrays of six inputs unless noted).
constexpr int EEP_ANALOGPT_CRC = 106;            // u16

constexpr int EEP_CFG_BYTESIZE = 108;            // u16
constexpr int EEP_CFG_FORMAT = 110;              // u16
constexpr int EEP_CFG_INTERVAL = 112;            // u8, seconds
constexpr int EEP_CFG_RELAY_DELAY_ON = 113;      // u8, 10 ms
constexpr int EEP_CFG_RELAY_DELAY_OFF = 114;     // u8, 10 ms
constexpr int EEP_CFG_RELAY_DELAY_STABLE = 115;  // u8, 10 ms
constexpr int EEP_CFG_VOLT_DELAY_STABLE = 116;   // u8, 10 ms
constexpr int EEP_CFG_PT100_DELAY_STABLE = 117;  // u8, 10 ms
constexpr int EEP_CFG_MEASTYPE = 118;            // u8[6]
constexpr int EEP_CFG_GAIN = 124;                // u8[6]
constexpr int EEP_CFG_RANGE = 130;               // u8[6]
constexpr int EEP_CFG_AVGCOUNT = 136;            // u8[6]
constexpr int EEP_CFG_RELAYCODE = 142;           // u8[6]
constexpr int EEP_CFG_REF_LO = 148;              // u8[6]
constexpr int EEP_CFG_REF_HI = 154;              // u8[6]
constexpr int EEP_CFG_CRC = 160;                 // u16
constexpr int EEP_CFG_INPUTS = 6;

constexpr int EEP_HW_BYTESIZE = 162;             // u16
constexpr int EEP_HW_FORMAT = 164;               // u16
constexpr int EEP_HW_PROG_DATE = 166;            // u32
constexpr int EEP_HW_SERIAL = 170;               // u16
constexpr int EEP_HW_PROD_DATE = 172;            // u32
constexpr int EEP_HW_RESERVED = 176;             // u32, not interpreted
constexpr int EEP_HW_CARD_TYPE = 180;            // u16
constexpr int EEP_HW_VERSION = 182;              // u16
constexpr int EEP_HW_CODE = 184;                 // u16
constexpr int EEP_HW_OPTION = 186;               // u16
constexpr int EEP_HW_CAL_VOLT = 188;             // u32[7]
constexpr int EEP_HW_CAL_VOLT_COUNT = 7;
constexpr int EEP_HW_CAL_OHM = 216;              // u32[3]
constexpr int EEP_HW_CAL_OHM_COUNT = 3;
constexpr int EEP_HW_CRC = 228;                  // u16

constexpr int EEP_WORK_RESERVED = 230;           // u16, not interpreted
constexpr int EEP_WORK_PROG_VERSION = 232;       // u16
constexpr int EEP_WORK_BUSCODE = 234;            // u8
constexpr int EEP_WORK_CANID = 235;              // u32
constexpr int EEP_WORK_CRC = 259;                // u16

// Outcome of a block's check value.
constexpr int EEP_CHECK_NONE = 0;     // not received up to its end marker since requested
constexpr int EEP_CHECK_OK = 1;
constexpr int EEP_CHECK_FAILED = -1;

class CEepromImage {
 public:
  CEepromImage();
  ~CEepromImage() = default;

  // All four blocks zero, no check outcome.
  void Clear();

  // Fields by image offset, little-endian; 0 for a field that does not lie
  // wholly inside the image.
  BYTE GetU8(int nOfs) const;
  WORD GetU16(int nOfs) const;
  DWORD GetU32(int nOfs) const;
  // Element i (0-based) of an array field; 0 outside the image, however far.
  BYTE GetU8At(int nOfs, int i) const { return GetU8(ElementOffset(nOfs, i, 1)); }
  DWORD GetU32At(int nOfs, int i) const { return GetU32(ElementOffset(nOfs, i, 4)); }

  // A block by its request number (1..4): its bytes in the image and its size;
  // null and 0 for another number.
  BYTE* GetBlock(int nBlockNo, WORD* pLen);
  const BYTE* GetBlock(int nBlockNo, WORD* pLen) const;
  // Image offset of a block, -1 for another number.
  static int BlockOffset(int nBlockNo);
  static int BlockSize(int nBlockNo);

  // Check outcome of a block by its request number (EEP_CHECK_...).
  int GetCheckResult(int nBlockNo) const;
  void SetCheckResult(int nBlockNo, int nResult);

  // The whole image, for display and tests.
  const BYTE* GetBytes() const { return m_Bytes; }
  BYTE* GetBytes() { return m_Bytes; }

 private:
  // nOfs + width * i without overflow; -1 when it leaves the image's range.
  static int ElementOffset(int nOfs, int i, int width) {
    const long long ofs = static_cast<long long>(nOfs) + static_cast<long long>(width) * i;
    return ofs < 0 || ofs >= EEP_IMAGE_SIZE ? -1 : static_cast<int>(ofs);
  }

  BYTE m_Bytes[EEP_IMAGE_SIZE];
  int m_nCheck[4];  // by block number - 1
};
