#pragma once
// Decimal numbers as the user types them: "," or "." as the decimal point,
// whatever the desktop's language, so that every number field takes both.

#include <string_view>

// An optional sign, digits with at most one decimal point ("," or "."), an
// optional exponent; blanks around it allowed. False for any other text and
// for a value that is not finite (*value untouched).
bool ParseDecimalText(std::string_view text, double* value);
