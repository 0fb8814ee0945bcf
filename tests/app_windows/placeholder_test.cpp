#include <gtest/gtest.h>

#include "grid/wxtext.h"

// Text crosses the window boundary in Windows-1252 and back unchanged.
TEST(WindowText, Cp1252RoundTrip) {
  const std::string text = "Kan\xE4le Gr\xF6\xDF" "e \x80";
  EXPECT_EQ(ToWx(text), wxString(L"Kanäle Größe €"));
  EXPECT_EQ(FromWx(ToWx(text)), text);
  EXPECT_EQ(FromWx(wxString(L"\u4e2d")), "?");
}

// A path typed into a window reaches memory only when every character has a
// Windows-1252 form; else it is refused and shows "?" for each that has none.
TEST(WindowText, TypedPathWithoutAFormInMemoryIsRefused) {
  const struct {
    wxString typed;
    bool kept;
    std::string memory;
  } cases[] = {
      {wxString::FromUTF8("/daten/J\xC3\xBC" "rgen/\xC3\x93" "d.dat"), true, "/daten/J\xFC" "rgen/\xD3" "d.dat"},
      {wxString::FromUTF8("/daten/\xC5\x81\xC3\xB3" "d\xC5\xBA.dat"), false, "/daten/?\xF3" "d?.dat"},  // "Łódź"
      {wxString::FromUTF8("\xE6\x97\xA5\xE6\x9C\xAC"), false, "??"},
  };
  for (const auto& c : cases) {
    std::string memory;
    EXPECT_EQ(PathFromWx(c.typed, &memory), c.kept) << c.memory;
    EXPECT_EQ(memory, c.memory);
  }
}
