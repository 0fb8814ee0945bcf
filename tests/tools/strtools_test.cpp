#include "tools_source/strtools.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

TEST(StrTools, LeadingNumbersReadOnlyDecimalNumbers) {
  const struct {
    const char* text;
    double number;
    int integer;
  } cases[] = {
      {"100.5", 100.5, 100},
      {"  -99.990000", -99.99, -99},
      {"\t+7abc", 7.0, 7},
      {".5", 0.5, 0},
      {"-.5", -0.5, 0},
      {"1e3", 1000.0, 1},
      {"12,5", 12.0, 12},  // a comma ends the number whatever the desktop's language
      {"", 0.0, 0},
      {"abc", 0.0, 0},
      {"+-5", 0.0, 0},  // one sign only, as with atof
      {"-+5", 0.0, 0},
      {"nan", 0.0, 0},  // no setting may become a value that is not a number
      {"inf", 0.0, 0},
      {"-infinity", 0.0, 0},
      {"1e999", 0.0, 1},  // does not fit a double
      {"99999999999", 99999999999.0, 0},  // does not fit an int
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const double number = LeadingNumber(c.text);
    EXPECT_TRUE(std::isfinite(number));
    EXPECT_DOUBLE_EQ(number, c.number);
    EXPECT_EQ(LeadingInt(c.text), c.integer);
  }
  EXPECT_EQ(LeadingNumber(nullptr), 0.0);
  EXPECT_EQ(LeadingInt(nullptr), 0);
}

TEST(StrTools, TextsOfNumbersAndFormats) {
  EXPECT_EQ(FixedText(-99.99), "-99.990000");
  EXPECT_EQ(FixedText(100.0168, 2), "100.02");
  EXPECT_EQ(FixedText(1e300).size(), 301u + 7u);
  EXPECT_EQ(IntText(-42), "-42");
  EXPECT_EQ(IntText(4294967295LL), "4294967295");

  const std::string longText(5000, 'x');
  EXPECT_EQ(StrFormat("%s (%d)", longText.c_str(), -3), longText + " (-3)");
  EXPECT_EQ(StrFormat("%s", ""), "");
}

// Under a language with a decimal comma the numbers stay those of the "C" locale.
TEST(StrTools, NumbersIgnoreTheProcessLocale) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE") == nullptr) {
    GTEST_SKIP() << "no German locale installed";
  }
  EXPECT_EQ(FixedText(-99.99), "-99.990000");
  EXPECT_DOUBLE_EQ(LeadingNumber("100.5"), 100.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
