#pragma once
// How often a piece of text occurs in a text, such as a line in a report file.

#include <cstddef>
#include <string>

inline std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
