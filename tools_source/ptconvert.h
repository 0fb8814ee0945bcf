#pragma once
// Platinum-sensor conversion and small numeric helpers.

#include "platform/wintypes.h"

// Resistance ratio R/R0 of a platinum thermometer to degrees Celsius.
// Returns 0 and sets *temp, or -1 with *temp unchanged when the ratio lies
// outside 0.8 ... 3.0 or is not a finite number (or a pointer is null).
int PtRatioToTemp(const double* ratio, double* temp);

// Resistance in ohms and base resistance R0 to degrees Celsius: the ratio goes
// through PtRatioToTemp. -1 with *temp unchanged when R0 is not above 0, when
// either value is not finite or when the ratio is refused.
int PtResistanceToTemp(const double* resistance, const double* r0, double* temp);

// Clamp *v into lo ... hi: -1 when raised to lo, 1 when lowered to hi, else 0.
int ClampInt(int* v, int lo, int hi);
int ClampUInt(unsigned* v, unsigned lo, unsigned hi);
int ClampByte(BYTE* v, BYTE lo, BYTE hi);
int ClampWord(WORD* v, WORD lo, WORD hi);
// As above with the limits given in either order.
int ClampIntOrdered(int* v, int a, int b);
int ClampUIntOrdered(unsigned* v, unsigned a, unsigned b);

void SwapInt(int* a, int* b);
void SwapUInt(unsigned* a, unsigned* b);
void SwapDouble(double* a, double* b);

int MaxInt(int a, int b);
int MinInt(int a, int b);

// Comparisons of doubles with the absolute tolerance 1e-20.
int CompareDouble(double a, double b);       // -1, 0, 1
int CompareToLimit(double a, double limit);  // -1 below -limit, 1 above limit, else 0
double MaxDouble(double a, double b);
double MinDouble(double a, double b);
int IsZeroDouble(double x);

// The number whose 8-bit Gray code is g (only the low 8 bits of g are used).
WORD GrayToBinary8(WORD g);

// Blank (character 32) trimming in place; each returns the number removed, 0 for null.
int TrimLeftBlanks(char* s);
int TrimRightBlanks(char* s);
int TrimBlanks(char* s);
