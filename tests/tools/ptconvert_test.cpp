/*
 * Checks the conversion of a ratio or a resistance to a temperature, which accepts ratios from 0.8
 * to 3.0 and leaves the output untouched on every refusal. It then checks the small numeric
 * helpers: clamping, swapping, minimum and maximum, tolerant comparison, Gray-code decoding and
 * trimming of blanks.
 */
#include "tools_source/ptconvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Stored in each output first, so a result left unwritten can be told apart from a computed one.
constexpr double kUnchanged = -1234.5;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Both range ends, 0.8 and 3.0, are accepted; the tolerance of 5e-5 matches the four decimals of
// the expected values.
TEST(PtRatioToTemp, ConvertsKnownPointsAndRangeEnds) {
  const struct {
    double ratio;
    double temp;
  } cases[] = {
      {0.8, -50.7717}, {1.0, 0.0050}, {1.3851, 100.0168}, {2.0, 266.4146}, {3.0, 557.2212},
  };
  for (const auto& c : cases) {
    double temp = kUnchanged;
    EXPECT_EQ(PtRatioToTemp(&c.ratio, &temp), 0) << c.ratio;
    EXPECT_NEAR(temp, c.temp, 5e-5) << c.ratio;
  }
}

TEST(PtRatioToTemp, RefusesOutOfRangeAndNonFiniteRatios) {
  // The first two lie 0.00001 outside the range; NaN and the infinities of either sign are refused
  // too.
  const double refused[] = {0.79999, 3.00001, 0.0, -1.0, kNaN, -kNaN, kInf, -kInf};
  for (double r : refused) {
    double temp = kUnchanged;
    EXPECT_EQ(PtRatioToTemp(&r, &temp), -1) << r;
    EXPECT_EQ(temp, kUnchanged) << r;
  }
  double temp = kUnchanged;
  const double r = 1.0;
  EXPECT_EQ(PtRatioToTemp(nullptr, &temp), -1);
  EXPECT_EQ(PtRatioToTemp(&r, nullptr), -1);
}

TEST(PtResistanceToTemp, DividesByBaseResistanceAndRefusesBadOnes) {
  double temp = kUnchanged;
  double ohms = 138.51;
  double r0 = 100.0;
  // 138.51 / 100 gives the ratio 1.3851, the same point as in the table above.
  ASSERT_EQ(PtResistanceToTemp(&ohms, &r0, &temp), 0);
  EXPECT_NEAR(temp, 100.0168, 5e-4);

  // A base resistance that is zero, negative or not finite is refused, as are non-finite
  // resistances and any quotient that falls outside the range.
  const struct {
    double ohms;
    double r0;
  } refused[] = {
      {100.0, 0.0}, {100.0, -100.0}, {100.0, kNaN}, {100.0, kInf}, {kNaN, 100.0}, {kInf, 100.0},
      {0.0, 100.0},    // ratio 0: out of range
      {1e300, 1e-300}, // ratio overflows to infinity
  };
  for (const auto& c : refused) {
    temp = kUnchanged;
    EXPECT_EQ(PtResistanceToTemp(&c.ohms, &c.r0, &temp), -1) << c.ohms << " / " << c.r0;
    EXPECT_EQ(temp, kUnchanged);
  }
}

TEST(NumericHelpers, ClampReportsDirectionAndStoresLimit) {
  int v = 5;
  // The return gives the direction: -1 when the value is raised to the lower limit, 1 when it is
  // lowered to the upper, 0 when it is inside and unchanged.
  EXPECT_EQ(ClampInt(&v, 10, 20), -1);
  EXPECT_EQ(v, 10);
  v = -30;
  EXPECT_EQ(ClampInt(&v, -20, -10), -1);
  EXPECT_EQ(v, -20);
  v = 15;
  EXPECT_EQ(ClampInt(&v, 10, 20), 0);
  EXPECT_EQ(v, 15);

  WORD w = 70;
  EXPECT_EQ(ClampWord(&w, 10, 50), 1);
  EXPECT_EQ(w, 50);
  BYTE b = 200;
  EXPECT_EQ(ClampByte(&b, 0, 199), 1);
  EXPECT_EQ(b, 199);
  unsigned u = 0xFFFFFFFFu;  // would be -1 if compared signed
  EXPECT_EQ(ClampUInt(&u, 1, 100), 1);
  EXPECT_EQ(u, 100u);

  v = 25;
  // The ordered variants take the limits in either order: 25 against 20 and 10 is lowered to 20,
  // and 5 against 100 and 10 is raised to 10.
  EXPECT_EQ(ClampIntOrdered(&v, 20, 10), 1);
  EXPECT_EQ(v, 20);
  u = 5;
  EXPECT_EQ(ClampUIntOrdered(&u, 100, 10), -1);
  EXPECT_EQ(u, 10u);
}

TEST(NumericHelpers, SwapMinMaxAndCompare) {
  int a = 1, b = 2;
  SwapInt(&a, &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  unsigned ua = 1, ub = 2;
  SwapUInt(&ua, &ub);
  EXPECT_EQ(ua, 2u);
  double da = 1.5, db = -2.5;
  SwapDouble(&da, &db);
  EXPECT_EQ(da, -2.5);
  EXPECT_EQ(db, 1.5);

  EXPECT_EQ(MaxInt(-3, 2), 2);
  EXPECT_EQ(MinInt(-3, 2), -3);
  EXPECT_EQ(MaxDouble(1.0, 2.0), 2.0);
  EXPECT_EQ(MinDouble(1.0, 2.0), 1.0);
  EXPECT_EQ(MaxDouble(-1.0, -2.0), -1.0);
  EXPECT_EQ(MinDouble(-1.0, -2.0), -2.0);

  EXPECT_EQ(CompareDouble(1.0, 2.0), -1);
  EXPECT_EQ(CompareDouble(2.0, 1.0), 1);
  EXPECT_EQ(CompareDouble(1e-21, 0.0), 0);  // the tolerance is absolute
  EXPECT_EQ(CompareToLimit(-5.0, 4.0), -1);
  EXPECT_EQ(CompareToLimit(5.0, 4.0), 1);
  EXPECT_EQ(CompareToLimit(4.0, 4.0), 0);
  // A magnitude of 1e-21 counts as zero while 1e-19 does not, so the threshold lies between them.
  EXPECT_EQ(IsZeroDouble(1e-21), 1);
  EXPECT_EQ(IsZeroDouble(-1e-21), 1);
  EXPECT_EQ(IsZeroDouble(1e-19), 0);
}

TEST(NumericHelpers, GrayToBinary8DecodesEveryCode) {
  EXPECT_EQ(GrayToBinary8(0x80), 255);
  EXPECT_EQ(GrayToBinary8(0xC0), 128);
  for (unsigned n = 0; n < 256; ++n) {
    // Each n is Gray-encoded as n ^ (n >> 1), for example 2 becomes 3, and must decode back to n
    // across all 256 codes.
    const WORD gray = static_cast<WORD>(n ^ (n >> 1));
    EXPECT_EQ(GrayToBinary8(gray), n) << "gray " << gray;
  }
}

TEST(TrimBlanks, TrimsOnlyBlanksAndFillsWithZeros) {
  const struct {
    const char* in;
    const char* out;
    int left;
    int right;
  } cases[] = {
      {"   word  ", "word", 3, 2},
      {"    ", "", 4, 0},
      {"", "", 0, 0},
      {"\tword\t", "\tword\t", 0, 0},
      {"a b", "a b", 0, 0},
  };
  for (const auto& c : cases) {
    char buf[16];
    std::memset(buf, 'x', sizeof(buf));
    std::strcpy(buf, c.in);
    const size_t len = std::strlen(c.in);
    // Only spaces are trimmed, so tabs and inner blanks stay; the return counts the bytes removed
    // at both ends.
    EXPECT_EQ(TrimBlanks(buf), c.left + c.right) << '"' << c.in << '"';
    EXPECT_STREQ(buf, c.out);
    // Every byte freed by the trim, up to the old length, must be '\0', not just the first one
    // after the text.
    for (size_t i = std::strlen(c.out); i < len; ++i) EXPECT_EQ(buf[i], '\0') << i;

    std::strcpy(buf, c.in);
    EXPECT_EQ(TrimLeftBlanks(buf), c.left);
    std::strcpy(buf, c.in);
    // A text of blanks only is removed whole from the right as well.
    EXPECT_EQ(TrimRightBlanks(buf), c.right + (c.out[0] == '\0' ? c.left : 0));
  }
  EXPECT_EQ(TrimBlanks(nullptr), 0);
  EXPECT_EQ(TrimLeftBlanks(nullptr), 0);
  EXPECT_EQ(TrimRightBlanks(nullptr), 0);
}

}  // namespace
