#include "app/dialogs/passwordcheck.h"

#include "platform/cp1252.h"

bool AdminPasswordMatches(const std::string& typed, const char* stored) {
  if (stored == nullptr || stored[0] == '\0') return false;
  return EqualNoCaseCp1252(typed, stored);
}
