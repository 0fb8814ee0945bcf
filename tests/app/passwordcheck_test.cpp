#include "app/dialogs/passwordcheck.h"

#include <gtest/gtest.h>

namespace {

TEST(AdminPassword, WholeTextIgnoringCase) {
  struct Case {
    const char* typed;
    const char* stored;
    bool match;
  };
  const Case cases[] = {
      {"Qelum", "Qelum", true},
      {"qELUM", "Qelum", true},          // letter case does not count
      {"\xC4rger", "\xE4RGER", true},    // also for umlauts
      {"Qelum ", "Qelum", false},        // a trailing blank does
      {" Qelum", "Qelum", false},
      {"Qelu", "Qelum", false},
      {"", "Qelum", false},
      {"", "", false},                   // no stored password: nobody gets in
      {"x", "", false},
      {"", nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdminPasswordMatches(c.typed, c.stored), c.match) << "[" << c.typed << "]";
  }
}

}  // namespace
