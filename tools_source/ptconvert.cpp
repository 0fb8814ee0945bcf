/*
 * Converts a platinum-sensor resistance to degrees Celsius with a fixed cubic, and supplies small
 * helpers for clamping, swapping, tolerant comparison of doubles, Gray decoding and blank trimming
 * in place. PtResistanceToTemp forms R/R0 and passes it to PtRatioToTemp, which alone checks the
 * range; the double helpers share kTolerance.
 */
#include "tools_source/ptconvert.h"

#include <cmath>
#include <cstring>

namespace {

// The system's curve: a cubic in r = R/R0, close to IEC 60751 from -50 to 400 °C.
constexpr double kA3 = 0.800214091533151;
constexpr double kA2 = 7.39724474507155;
constexpr double kA1 = 238.616329479799;
constexpr double kA0 = -246.808758521063;

// Ratios outside this band are refused rather than extrapolated; both bounds themselves are
// accepted.
constexpr double kRatioMin = 0.8;
constexpr double kRatioMax = 3.0;

constexpr double kTolerance = 1e-20;

}  // namespace

int PtRatioToTemp(const double* ratio, double* temp) {
  if (ratio == nullptr || temp == nullptr) return -1;
  // The cubic below is evaluated in Horner form; for r = 1.0 it gives the sum of the four
  // coefficients, about 0.005 °C.
  const double r = *ratio;
  // A NaN passes both range tests, so it is refused explicitly.
  if (!std::isfinite(r)) return -1;
  if (kRatioMin > r) return -1;
  if (r > kRatioMax) return -1;
  *temp = ((kA3 * r + kA2) * r + kA1) * r + kA0;
  return 0;
}

int PtResistanceToTemp(const double* resistance, const double* r0, double* temp) {
  if (resistance == nullptr || r0 == nullptr || temp == nullptr) return -1;
  // !(*r0 > 0.0) also refuses zero and negative bases, so the division below never divides by
  // zero.
  if (!std::isfinite(*resistance) || !std::isfinite(*r0) || !(*r0 > 0.0)) return -1;
  const double ratio = *resistance / *r0;
  return PtRatioToTemp(&ratio, temp);
}

namespace {

// lo is tested first, so with lo > hi a value below lo ends as lo; the result tells which bound
// was applied.
template <typename T>
int Clamp(T* v, T lo, T hi) {
  if (*v < lo) {
    *v = lo;
    return -1;
  }
  if (*v > hi) {
    *v = hi;
    return 1;
  }
  return 0;
}

}  // namespace

int ClampInt(int* v, int lo, int hi) { return Clamp(v, lo, hi); }
int ClampUInt(unsigned* v, unsigned lo, unsigned hi) { return Clamp(v, lo, hi); }
int ClampByte(BYTE* v, BYTE lo, BYTE hi) { return Clamp(v, lo, hi); }
int ClampWord(WORD* v, WORD lo, WORD hi) { return Clamp(v, lo, hi); }

int ClampIntOrdered(int* v, int a, int b) {
  // Ordering the bounds first keeps Clamp's lo <= hi; e.g. a = 10, b = 2, *v = 15 becomes 10 with
  // result 1.
  if (a > b) SwapInt(&a, &b);
  return ClampInt(v, a, b);
}

int ClampUIntOrdered(unsigned* v, unsigned a, unsigned b) {
  if (b < a) SwapUInt(&a, &b);
  return ClampUInt(v, a, b);
}

void SwapInt(int* a, int* b) {
  const int t = *a;
  *a = *b;
  *b = t;
}

void SwapUInt(unsigned* a, unsigned* b) {
  const unsigned t = *a;
  *a = *b;
  *b = t;
}

void SwapDouble(double* a, double* b) {
  const double t = *a;
  *a = *b;
  *b = t;
}

int MaxInt(int a, int b) { return a > b ? a : b; }
int MinInt(int a, int b) { return a < b ? a : b; }

int CompareDouble(double a, double b) {
  // For values of magnitude 1 or more, b ± 1e-20 rounds back to b, so only exact equality gives 0.
  if (a < b - kTolerance) return -1;
  if (a > b + kTolerance) return 1;
  return 0;
}

int CompareToLimit(double a, double limit) {
  if (a < -limit) return -1;
  if (a > limit) return 1;
  return 0;
}

double MaxDouble(double a, double b) { return b > a + kTolerance ? b : a; }
double MinDouble(double a, double b) { return b - kTolerance > a ? a : b; }

int IsZeroDouble(double x) { return std::fabs(x) < kTolerance ? 1 : 0; }

WORD GrayToBinary8(WORD g) {
  // Each 4-bit Gray code's value plus 1.
  static const int kNibble[16] = {1, 2, 4, 3, 8, 7, 5, 6, 16, 15, 13, 14, 9, 10, 12, 11};
  const int h = kNibble[(g >> 4) & 0x0F];
  const int l = kNibble[g & 0x0F];
  // The low nibble runs backwards under an odd high half.
  const int result = (h & 1) ? (h - 1) * 16 + l - 1 : (h - 1) * 16 + 16 - l;
  return static_cast<WORD>(result);
}

int TrimLeftBlanks(char* s) {
  if (s == nullptr) return 0;
  const size_t len = std::strlen(s);
  size_t n = 0;
  while (n < len && s[n] == ' ') ++n;
  // e.g. "  ab" becomes "ab" followed by two zeroed bytes, and 2 is returned.
  if (n > 0) {
    std::memmove(s, s + n, len - n);
    std::memset(s + len - n, 0, n);
  }
  return static_cast<int>(n);
}

int TrimRightBlanks(char* s) {
  if (s == nullptr) return 0;
  size_t len = std::strlen(s);
  int n = 0;
  while (len > 0 && s[len - 1] == ' ') {
    s[--len] = '\0';
    ++n;
  }
  return n;
}

int TrimBlanks(char* s) {
  if (s == nullptr) return 0;
  const int left = TrimLeftBlanks(s);
  // The left pass runs first, so "   " is emptied there and 3 is returned.
  return left + TrimRightBlanks(s);
}
