// A message box's text broken into lines that fit its width.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/textwrap.h"

namespace {

// Ten units a character, so that a limit of 100 takes ten characters.
int FixedWidth(const std::string& s) { return static_cast<int>(s.size()) * 10; }

TEST(WrapText, BreaksAtSpacesAndInsideLongWords) {
  const struct {
    const char* text;
    const char* wrapped;
  } cases[] = {
      {"kurz", "kurz"},
      {"eins zwei drei", "eins zwei\ndrei"},
      {"eins\r\n\r\nzwei", "eins\n\nzwei"},
      // A path breaks after a separator, a word without one where the limit falls.
      {"Datei /home/lab/messdaten/sehr/lang.dat fehlt", "Datei\n/home/lab/\nmessdaten/\nsehr/\nlang.dat\nfehlt"},
      {"abcdefghijklmnopqrstuvwxy", "abcdefghij\nklmnopqrst\nuvwxy"},
      {"Fehler:  zwei  Leer", "Fehler:\nzwei  Leer"},
  };
  for (const auto& c : cases) {
    const std::string wrapped = WrapText(c.text, 100, FixedWidth);
    EXPECT_EQ(wrapped, c.wrapped) << c.text;
    std::istringstream lines(wrapped);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(FixedWidth(line), 100) << line;
  }
}

}  // namespace
