/*
 * Checks the fixed layout of the EEPROM image: the offset and length each block request number
 * maps to, and little-endian reads of multi-byte fields at any byte offset. Every read that
 * reaches outside the image returns 0 instead of wrapping, even at offsets near the int limits.
 * Clear must reset both the bytes and the stored check results.
 */
#include "measure/eeprom.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(EepromImage, BlocksByRequestNumber) {
  CEepromImage img;
  struct Case {
    int no, ofs, size;
  };
  // The analog block starts the image at 0 and the others follow without gaps: 108 + 54 = 162,
  // then 162 + 68 = 230.
  const Case cases[] = {{EEP_BLOCK_CONFIG, 108, 54},
                        {EEP_BLOCK_HARDWARE, 162, 68},
                        {EEP_BLOCK_WORK, 230, 31},
                        {EEP_BLOCK_ANALOGPT, 0, 108}};
  for (const Case& c : cases) {
    WORD len = 0;
    EXPECT_EQ(img.GetBlock(c.no, &len), img.GetBytes() + c.ofs) << c.no;
    EXPECT_EQ(len, c.size) << c.no;
  }
  // Unknown numbers give a null pointer and set the length to 0, overwriting the 99.
  for (int bad : {0, 5, -1}) {
    WORD len = 99;
    EXPECT_EQ(img.GetBlock(bad, &len), nullptr);
    EXPECT_EQ(len, 0);
  }
}

TEST(EepromImage, FieldsAreLittleEndianAndBounded) {
  CEepromImage img;
  for (int i = 0; i < EEP_IMAGE_SIZE; ++i) EXPECT_EQ(img.GetU8(i), 0);

  WORD len = 0;
  BYTE* work = img.GetBlock(EEP_BLOCK_WORK, &len);
  // Filling the work block with its own indexes makes each read show its position in the block:
  // the program version reads bytes 2 and 3, and the CRC reads the last two, 29 and 30.
  for (int k = 0; k < len; ++k) work[k] = static_cast<BYTE>(k);
  EXPECT_EQ(img.GetU16(EEP_WORK_PROG_VERSION), 2 + 3 * 256);
  EXPECT_EQ(img.GetU8(EEP_WORK_BUSCODE), 4);
  EXPECT_EQ(img.GetU32(EEP_WORK_CANID), 0x08070605u);  // unaligned
  EXPECT_EQ(img.GetU16(EEP_WORK_CRC), 29 + 30 * 256);

  // A field reaching past the image reads as 0.
  EXPECT_EQ(img.GetU16(EEP_IMAGE_SIZE - 1), 0);
  EXPECT_EQ(img.GetU32(EEP_IMAGE_SIZE - 3), 0u);
  EXPECT_EQ(img.GetU8(-1), 0);

  BYTE* hw = img.GetBlock(EEP_BLOCK_HARDWARE, &len);
  // Offset of the third 4-byte calibration value within the hardware block; GetU32At reads element
  // 2 of that array from the image offset.
  const int cal3 = EEP_HW_CAL_VOLT - EEP_HARDWARE_OFS + 2 * 4;
  hw[cal3] = 0xFF, hw[cal3 + 1] = 0xFF, hw[cal3 + 2] = 0xFF, hw[cal3 + 3] = 0xFF;
  EXPECT_EQ(static_cast<std::int32_t>(img.GetU32At(EEP_HW_CAL_VOLT, 2)), -1);
  EXPECT_EQ(img.GetU32At(EEP_HW_CAL_VOLT, 1), 0u);

  // Offsets near the ends of int neither overflow nor wrap back into the image.
  BYTE* bytes = img.GetBytes();
  for (int k = 0; k < 8; ++k) bytes[k] = 0xA5;
  EXPECT_EQ(img.GetU8(INT_MAX), 0);
  EXPECT_EQ(img.GetU16(INT_MAX), 0);
  EXPECT_EQ(img.GetU16(INT_MAX - 1), 0);
  EXPECT_EQ(img.GetU32(INT_MAX - 2), 0u);
  EXPECT_EQ(img.GetU32(INT_MIN), 0u);
  EXPECT_EQ(img.GetU8At(INT_MAX, 1), 0);
  EXPECT_EQ(img.GetU8At(1, INT_MAX), 0);
  EXPECT_EQ(img.GetU32At(4, 0x40000000), 0u);  // 4 + 2^32 would wrap to 4
  EXPECT_EQ(img.GetU32At(INT_MIN, INT_MAX), 0u);

  img.SetCheckResult(EEP_BLOCK_WORK, EEP_CHECK_FAILED);
  img.Clear();
  EXPECT_EQ(img.GetU16(EEP_WORK_PROG_VERSION), 0);
  EXPECT_EQ(img.GetCheckResult(EEP_BLOCK_WORK), EEP_CHECK_NONE);
}

}  // namespace
