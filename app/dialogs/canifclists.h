#pragma once
// What the CAN interface dialog shows of the CAN layer's texts, and which
// bit-rate entry it selects.

#include <string>
#include <vector>

// The information lines: each line that a "\n" ends, empty ones included.
// A text without a final "\n" loses its last line, and one that begins with
// "\n" gives none.
std::vector<std::string> CanInfoLines(const std::string& text);

// The error lines within the first 250 characters (the last possibly cut);
// empty lines are left out.
std::vector<std::string> CanErrorLines(const std::string& text);

// Index of the entry that begins with the bit-rate text, ignoring case,
// searched from the second entry to the last and then the first; 0 when none
// does, -1 for no entries.
int CanBaudSelection(const std::vector<std::string>& entries, const std::string& baudrate);
