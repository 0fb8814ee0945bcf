#pragma once
// The administrator password check.

#include <string>

// The typed text equals the stored password apart from letter case, the whole
// text (blanks included). An empty stored password never matches: nobody is
// administrator until one is set in the user list file.
bool AdminPasswordMatches(const std::string& typed, const char* stored);
