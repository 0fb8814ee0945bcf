#include "app/dialogs/hardwarelines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/eeprom.h"

namespace {

const std::vector<std::string>& Branch(const std::vector<HardwareBranch>& tree, const std::string& root) {
  for (const HardwareBranch& b : tree) {
    if (root == b.root) return b.lines;
  }
  static const std::vector<std::string> none;
  ADD_FAILURE() << "no branch " << root;
  return none;
}

// Before the module was ever read every value is 0; this is the whole tree.
TEST(HardwareLines, ZeroImageGivesEveryLine) {
  CEepromImage img;
  const std::vector<HardwareBranch> tree = HardwareTreeLines(&img);
  ASSERT_EQ(tree.size(), 4u);
  EXPECT_STREQ(tree[0].root, "AnalogPt");
  EXPECT_STREQ(tree[1].root, "Config");
  EXPECT_STREQ(tree[2].root, "Hardware");
  EXPECT_STREQ(tree[3].root, "Work");
  EXPECT_TRUE(tree[0].lines.empty());
  EXPECT_EQ(tree[1].lines, (std::vector<std::string>{
                               "Eeprom Bytesize= 0",
                               "Eeprom Format= 0x   0",
                               "Eeprom Checksumme= 0x   0",
                               "Messintervall Sekunden= 0",
                               "Relais Delay On [10mS] = 0",
                               "Relais Delay Off [10mS] = 0",
                               "Relais Delay Stable [10mS] = 0",
                               "Volt Delay Stable [10mS] = 0",
                               "Pt100 Delay Stable [10mS] = 0",
                               "Messtyp [1..6] = 0 0 0 0 0 0",
                               "AvgCount [1..6] = 0 0 0 0 0 0",
                               "RelaisCode [1..6] = 0 0 0 0 0 0",
                               "Ref-Lo [1..6] = 0 0 0 0 0 0",
                               "Ref-Hi [1..6] = 0 0 0 0 0 0",
                               "Range [1..6] = 0 0 0 0 0 0",
                               "Gain [1..6] = 0 0 0 0 0 0",
                           }));
  EXPECT_EQ(tree[2].lines, (std::vector<std::string>{
                               "Eeprom Bytesize= 0",
                               "Eeprom Format= 0x   0",
                               "Eeprom Checksumme= 0x   0",
                               "EEprom Programmier Datum= 0x0",
                               "Seriennummer= 0",
                               "Produktionsdatum= 0x0",
                               "Kartentyp= 0x0",
                               "Hardware Version= 0x0",
                               "Hardware Code= 0x0",
                               "Option Code= 0x0",
                               "Kalibrier Referenz Volt [1..7] = 0 0 0 0 0 0 0",
                               "Kalibrier Referenz Ohm [1..3] = 0 0 0",
                           }));
  EXPECT_EQ(tree[3].lines, (std::vector<std::string>{"Programm Version= 0x0", "Buscode= 0", "CAN ID= 0"}));

  EXPECT_TRUE(HardwareTreeLines(nullptr).empty());
}

// Each field is read from its own offset, with its own width and sign.
TEST(HardwareLines, FieldsFromTheirOffsets) {
  CEepromImage img;
  BYTE* b = img.GetBytes();
  const BYTE types[] = {1, 1, 2, 2, 3, 3};
  for (int i = 0; i < 6; ++i) b[EEP_CFG_MEASTYPE + i] = types[i];
  for (int i = 0; i < 6; ++i) b[EEP_CFG_GAIN + i] = static_cast<BYTE>(200 + i);  // beside the types
  b[EEP_CFG_FORMAT] = 0xAB;
  b[EEP_CFG_FORMAT + 1] = 0x0C;
  b[EEP_HW_CRC] = 0x34;
  b[EEP_HW_CRC + 1] = 0x12;
  for (int i = 0; i < 4; ++i) b[EEP_HW_CAL_VOLT + 4 + i] = 0xFF;  // second reference
  b[EEP_HW_CAL_OHM + 8] = 7;                                       // third reference
  const BYTE id[] = {0x78, 0x56, 0x34, 0x12};
  for (int i = 0; i < 4; ++i) b[235 + i] = id[i];
  b[EEP_WORK_BUSCODE] = 9;
  b[EEP_HW_PROD_DATE + 3] = 0xFE;

  const std::vector<HardwareBranch> tree = HardwareTreeLines(&img);
  const auto& cfg = Branch(tree, "Config");
  const auto& hw = Branch(tree, "Hardware");
  const auto& work = Branch(tree, "Work");
  ASSERT_EQ(cfg.size(), 16u);
  ASSERT_EQ(hw.size(), 12u);
  ASSERT_EQ(work.size(), 3u);
  EXPECT_EQ(cfg[1], "Eeprom Format= 0x CAB");
  EXPECT_EQ(cfg[9], "Messtyp [1..6] = 1 1 2 2 3 3");
  EXPECT_EQ(cfg[15], "Gain [1..6] = 200 201 202 203 204 205");
  EXPECT_EQ(hw[2], "Eeprom Checksumme= 0x1234");
  EXPECT_EQ(hw[5], "Produktionsdatum= 0xFE000000");
  EXPECT_EQ(hw[10], "Kalibrier Referenz Volt [1..7] = 0 -1 0 0 0 0 0");
  EXPECT_EQ(hw[11], "Kalibrier Referenz Ohm [1..3] = 0 0 7");
  EXPECT_EQ(work[1], "Buscode= 9");
  EXPECT_EQ(work[2], "CAN ID= 305419896");
}

}  // namespace
