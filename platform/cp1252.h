#pragma once
// Case-insensitive comparison of Windows-1252 text, the same whatever locale
// the desktop has set (strcasecmp and tolower follow LC_CTYPE).

#include <string_view>

// The lower-case form of a Windows-1252 letter ("Ä" -> "ä"); other bytes unchanged.
unsigned char FoldCaseCp1252(unsigned char c);

// True when both texts are equal apart from the case of their letters.
bool EqualNoCaseCp1252(std::string_view a, std::string_view b);
