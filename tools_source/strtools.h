#pragma once
// Text formatting and number conversion shared by the subsystems.
//
// Numbers in files are always written and read as in the "C" locale: the
// window toolkit may switch the process to the desktop's language, where
// printf and strtod would take "," as the decimal point.

#include <cstddef>
#include <string>

// printf into a std::string of any length.
std::string StrFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The decimal number at the start of the text (blanks and a "+" allowed
// before it); 0.0 when there is none, it does not fit or the text is null
// ("nan" and "inf" are no numbers here).
double LeadingNumber(const char* text);

// The integer at the start of the text; 0 when there is none or it does not fit.
int LeadingInt(const char* text);

// "%f" (six decimals, or as many as given) of the "C" locale.
std::string FixedText(double value, int decimals = 6);

// "%d" / "%u" of the "C" locale.
std::string IntText(long long value);

// Copies src into a fixed text field of size bytes: at most size - 1
// characters, every byte behind them NUL, so that a field written to a file
// whole carries nothing of its old text. A null src empties the field (a
// caller that keeps the old text on null tests for it first). src may be the
// field itself. Nothing is written when dst is null or size is 0.
void CopyFixedField(char* dst, std::size_t size, const char* src);
