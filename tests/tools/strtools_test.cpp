#include "tools_source/strtools.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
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

// A fixed field keeps what fits, is NUL to its end and nothing past it is
// touched; the buffer starts full of old text.
TEST(StrTools, FixedFieldsAreCutAndNulFilled) {
  const struct {
    const char* label;
    const char* src;
    std::size_t size;
    std::string expected;  // the whole 8-byte buffer after the copy
  } cases[] = {
      {"null source empties", nullptr, 5, std::string("\0\0\0\0\0xxx", 8)},
      {"empty source", "", 5, std::string("\0\0\0\0\0xxx", 8)},
      {"shorter", "ab", 5, std::string("ab\0\0\0xxx", 8)},
      {"exact fit", "abcd", 5, std::string("abcd\0xxx", 8)},
      {"too long", "abcdefgh", 5, std::string("abcd\0xxx", 8)},
      {"size 1", "abc", 1, std::string("\0xxxxxxx", 8)},
      {"size 0", "abc", 0, "xxxxxxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    CopyFixedField(buf, c.size, c.src);
    EXPECT_EQ(std::string(buf, sizeof buf), c.expected);
  }

  // A table writes a cell's own text back into its field.
  char field[6] = "abc";
  CopyFixedField(field, sizeof field, field);
  EXPECT_EQ(std::string(field, sizeof field), std::string("abc\0\0\0", 6));
  CopyFixedField(nullptr, 4, "abc");  // no field, nothing written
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
