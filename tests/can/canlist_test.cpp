// The channel list, the bit-rate texts and the texts of library codes.
#include "can/canlist.h"

#include <gtest/gtest.h>

#include <string>

#include "can/cankvaser.h"

namespace {

// Add keeps items ordered by a case-blind comparison, but names that differ only in case are still
// separate items, the later one placed after its equal. Find returns a position counted from one,
// so 0 means not found.
TEST(CanListTest, KeepsNamesSortedWithoutRegardToCase) {
  CCanList list;
  list.Add("Kvaser_Leaf_1_2", 1);
  list.Add("Kvaser_Leaf_1_1", 1);
  list.Add("kvaser_leaf_1_1", 1);  // differs only in case: a second item, after the first
  list.Add("A", 1);
  ASSERT_EQ(list.GetCount(), 4);
  std::string name;
  const char* expected[] = {"A", "Kvaser_Leaf_1_1", "kvaser_leaf_1_1", "Kvaser_Leaf_1_2"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(list.GetName(i, name), 0);
    EXPECT_EQ(name, expected[i]) << i;
  }
  // The lowercase name is at index 2 of GetName, so Find reports 3. An unknown name or a null
  // pointer both give 0.
  EXPECT_EQ(list.Find("kvaser_leaf_1_1"), 3);
  EXPECT_EQ(list.Find("Kvaser_Leaf_1_3"), 0);
  EXPECT_EQ(list.Find(nullptr), 0);
}

TEST(CanListTest, AddingTwiceUpdatesTheFlagButNeverClearsIt) {
  CCanList list;
  list.Add("Kvaser_USBcanII_1_1", 1);
  // Adding a name that is already listed with flag 0 leaves the stored flag at 1, while the
  // nonzero flag 3 replaces it.
  list.Add("Kvaser_USBcanII_1_1", 0);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetFlag(0), 1);
  list.Add("Kvaser_USBcanII_1_1", 3);
  EXPECT_EQ(list.GetFlag(0), 3);
  // With one item, index 1 is past the end and -1 is below it, so both are refused with -1.
  EXPECT_EQ(list.SetFlag(1, 1), -1);
  EXPECT_EQ(list.SetFlag(-1, 1), -1);
  // A null name is stored as "--", which sorts before the existing name and so becomes item 0.
  list.Add(nullptr, 1);
  std::string name;
  EXPECT_EQ(list.GetName(0, name), 0);
  EXPECT_EQ(name, "--");
  list.DeleteAll();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(CanListTest, LongNamesAreCutTo39AndStillFound) {
  CCanList list;
  const std::string longName(45, 'x');
  list.Add(longName.c_str(), 1);
  std::string name;
  list.GetName(0, name);
  // Names are stored cut to 39 characters.
  EXPECT_EQ(name, std::string(39, 'x'));
  // Find accepts the full 45-character name, so the lookup matches it against the shortened stored
  // name.
  EXPECT_EQ(list.Find(longName.c_str()), 1);
}

TEST(CanListTest, BitrateTexts) {
  CCanList list;
  EXPECT_EQ(list.GetBaudCount(), 9);
  const char* texts[] = {"1MBaud",  "500kBaud", "250kBaud", "125kBaud", "100kBaud",
                         "62kBaud", "50kBaud",  "83kBaud",  "10kBaud"};
  std::string out;
  for (int i = 0; i < 9; ++i) {
    ASSERT_EQ(list.GetBaudText(i, out), 0);
    EXPECT_EQ(out, texts[i]);
  }
  out = "unchanged";
  // Indices 9 and -1 fall outside the nine texts; they return -1 and leave the output string as it
  // was.
  EXPECT_EQ(list.GetBaudText(9, out), -1);
  EXPECT_EQ(list.GetBaudText(-1, out), -1);
  EXPECT_EQ(out, "unchanged");
  // Entry 7 holds the rate 83333 with library code -8, and its text "83kBaud" is the truncated
  // rate. Entry 5 holds 62500 and is shown as "62kBaud".
  EXPECT_EQ(g_CanBitrates[7].rate, 83333);
  EXPECT_EQ(g_CanBitrates[7].code, -8);
  EXPECT_EQ(g_CanBitrates[5].rate, 62500);
}

TEST(CanCodeTextTest, StatusTexts) {
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {-1, "canERR_PARAM - Error in parameter"},
      {-5, "canERR_NOCHANNELS - No channels avaliable"},
      {-6, "canERR_INTERRUPTED - Interrupted by signals"},
      {-14, "canERR_RESERVED_1 - "},
      {-19, "canERR_NOT_SUPPORTED - Not supported"},
      {-29, "canERR_LICENSE - The operation requires a license"},
      {-12, "canERR_DRIVER -  CAN driver type not supported"},
      {-24, "canERR_DRIVERFAILED - DeviceIOControl failed; use Win32 GetLastError()"},
      {-25, "canERR_NOCONFIGMGR - Can't find req'd config s/w (e.g. CS/SS)"},
      {-30, "canERR_INTERNAL - Internal error in the driver."},
      {-31, "canERR_NO_ACCESS -  Access denied"},
      {-32, "canERR_NOT_IMPLEMENTED - Requested function is not implemented"},
      {-2, ""},
      {0, ""},
      {5, ""},
      {-33, ""},
  };
  // Known codes give "name - description", and a reserved code keeps the dash with nothing after
  // it. The codes -2, 0, 5 and -33 all give an empty string.
  for (const auto& c : cases) EXPECT_EQ(CCanKvaser::CanErrorText(c.status), c.text) << c.status;
}

TEST(CanCodeTextTest, HardwareAndTransceiverNames) {
  EXPECT_STREQ(CCanKvaser::HwTypeName(54), "MEMORATOR_II/PRO");
  EXPECT_STREQ(CCanKvaser::HwTypeName(48), "Leaf");
  EXPECT_STREQ(CCanKvaser::HwTypeName(58), "IRIS/BLACKBIRD");
  // Unknown types below and above the known range, here 4 and 59, both give the same fallback
  // text.
  EXPECT_STREQ(CCanKvaser::HwTypeName(4), "Hardware Type Unknonwn");
  EXPECT_STREQ(CCanKvaser::HwTypeName(59), "Hardware Type Unknonwn");
  EXPECT_STREQ(CCanKvaser::HwFamilyName(44), "SImulated CAN bus for Creator");
  EXPECT_STREQ(CCanKvaser::HwFamilyName(50), "Hardware Type Unknonwn");
  EXPECT_STREQ(CCanKvaser::TransceiverName(18), "RS485 (i.e. J1708)");
  EXPECT_STREQ(CCanKvaser::TransceiverName(0), "Transceiver Type Unknonwn");
  CCanKvaser can;
  EXPECT_STREQ(can.GetStateText(1), "Loaded");
  EXPECT_STREQ(can.GetStateText(0), "");
}

TEST(CanCodeTextTest, StatusFlagsAppendInBitOrder) {
  std::string out = ">";
  // Texts are appended to what the string already holds, one per set bit in bit order, each ending
  // with a comma.
  CCanKvaser::StatusFlagsText(3, out);
  EXPECT_EQ(out, ">The circuit is error passive, The circuit is Off Bus,");
  out.clear();
  // Of the three bits set here, only one adds text, and that text begins with a space.
  CCanKvaser::StatusFlagsText(64 | 2048 | 1024, out);
  EXPECT_EQ(out, " software buffer overflow,");
}

}  // namespace
