// The entry point of every test program (linked from the support library).
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  // Numbers are written and read in the "C" locale, whatever the machine's.
  std::setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
