#include "app/dialogs/canifclists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "can/canlist.h"

namespace {

using Lines = std::vector<std::string>;

TEST(CanIfcLists, InformationLines) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},    // an empty line is an entry
      {"a\nlast", {"a"}},               // no final "\n": the last line is lost
      {"\na\nb\n", {}},                 // a leading "\n" ends the list at once
      {"Kan\xE4le\n", {"Kan\xE4le"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CanInfoLines(c.text), c.lines) << c.text;
}

TEST(CanIfcLists, ErrorLinesWithinTheFirst250Characters) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const std::string line99(99, 'x');
  const Case cases[] = {
      {"", {}},
      {"\na\n\nb", {"a", "b"}},  // empty lines add nothing, the last line counts
      {"a\n", {"a"}},
      // 100 + 100 characters, then the third line is cut at 250.
      {line99 + "\n" + line99 + "\n" + std::string(80, 'y') + "\nz\n",
       {line99, line99, std::string(50, 'y')}},
      {std::string(250, 'e') + "\nlater\n", {std::string(250, 'e')}},
  };
  for (const Case& c : cases) EXPECT_EQ(CanErrorLines(c.text), c.lines) << c.text;
}

TEST(CanIfcLists, BitRateChoiceByPrefix) {
  Lines rates;
  for (int i = 0; i < g_CanList.GetBaudCount(); ++i) {
    std::string text;
    g_CanList.GetBaudText(i, text);
    rates.push_back(text);
  }
  ASSERT_EQ(rates, (Lines{"1MBaud", "500kBaud", "250kBaud", "125kBaud", "100kBaud", "62kBaud", "50kBaud",
                          "83kBaud", "10kBaud"}));
  struct Case {
    const char* baudrate;
    const char* selected;
  };
  const Case cases[] = {
      {"50kBaud", "50kBaud"},    // not "500kBaud"
      {"250KBAUD", "250kBaud"},  // other letter case
      {"xyz", "1MBaud"},         // no match: the first entry
      {"1MBaud", "1MBaud"},      // searched last
      {"1", "125kBaud"},         // the search starts at the second entry
      {"500kBaud and more", "1MBaud"},
  };
  for (const Case& c : cases) {
    const int i = CanBaudSelection(rates, c.baudrate);
    ASSERT_GE(i, 0) << c.baudrate;
    EXPECT_EQ(rates[static_cast<std::size_t>(i)], c.selected) << c.baudrate;
  }
  EXPECT_EQ(CanBaudSelection({}, "1MBaud"), -1);
}

}  // namespace
