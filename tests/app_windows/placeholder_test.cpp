#include <gtest/gtest.h>

#include "grid/wxtext.h"

// Text crosses the window boundary in Windows-1252 and back unchanged.
TEST(WindowText, Cp1252RoundTrip) {
  const std::string text = "Kan\xE4le Gr\xF6\xDF" "e \x80";
  EXPECT_EQ(ToWx(text), wxString(L"Kanäle Größe €"));
  EXPECT_EQ(FromWx(ToWx(text)), text);
  EXPECT_EQ(FromWx(wxString(L"\u4e2d")), "?");
}
