/*
 * Lowers Windows-1252 letters by fixed byte ranges and compares texts byte by byte through that
 * fold, so the locale never matters.
 */
#include "platform/cp1252.h"

unsigned char FoldCaseCp1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);  // not the sign ×
  switch (c) {
    case 0x8A:  // Š
    case 0x8C:  // Œ
    case 0x8E:  // Ž
      return static_cast<unsigned char>(c + 0x10);
    case 0x9F:  // Ÿ
      return 0xFF;
    default:
      return c;
  }
}

bool EqualNoCaseCp1252(std::string_view a, std::string_view b) {
  // Each byte folds to exactly one byte, so texts of different length never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCaseCp1252(static_cast<unsigned char>(a[i])) != FoldCaseCp1252(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}
