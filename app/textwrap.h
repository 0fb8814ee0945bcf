#pragma once
// Breaks a text into lines no wider than a limit, as a message box shows it:
// at spaces, and a word wider than the limit (a long path) after a "/" or
// "\" where it has one, else where the limit falls. Line breaks of the text
// stay. Text is Windows-1252, one byte a character, so any cut is a whole
// character.

#include <functional>
#include <string>

// The width of a piece of text, in the units of the limit.
using TextWidthFunc = std::function<int(const std::string&)>;

// The text with "\n" where lines break; a line ends without spaces.
std::string WrapText(const std::string& text, int maxWidth, const TextWidthFunc& widthOf);
