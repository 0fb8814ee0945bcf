// Paths are Windows-1252 in memory and UTF-8 on disk.

#include "platform/fspath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "support/child_process.h"
#include "support/name_forms.h"
#include "support/temp_dir.h"

namespace {

TEST(SystemPath, ConvertsBothWaysAndKeepsAscii) {
  std::vector<NameForms> cases = UmlautNames();
  cases.push_back({"/home/demo/Kanal 1_220305.dat", "/home/demo/Kanal 1_220305.dat"});
  // The bytes that the code page leaves open stand for the control characters of their number.
  cases.push_back({"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"});
  for (const NameForms& c : cases) {
    EXPECT_EQ(ToSystemPath(c.memory), c.disk);
    std::string back;
    EXPECT_TRUE(FromSystemPath(c.disk, &back)) << c.disk;
    EXPECT_EQ(back, c.memory);
  }
  std::string every;
  for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
  std::string back;
  EXPECT_TRUE(FromSystemPath(ToSystemPath(every), &back));
  EXPECT_EQ(back, every);
}

TEST(SystemPath, RefusesNamesWithoutAFormInMemory) {
  struct Case {
    std::string disk;
    std::string shown;
  };
  const Case cases[] = {
      {"/home/" + kNameWithoutCp1252, "/home/??"},
      {kCp1252BytesOnDisk, "J?rgen"},
      {"a\xC2\x80" "b", "a?b"},            // U+0080: the byte 80 is the euro sign
      {"\xC0\xAF", "??"},                  // "/" in an overlong form
      {"\xED\xA0\x80x", "???x"},           // a surrogate
      {"\xF0\x9F\x98\x80.dat", "?.dat"},   // a character beyond 16 bits
      {"x\xC3", "x?"},                     // cut short
  };
  for (const Case& c : cases) {
    std::string shown;
    EXPECT_FALSE(FromSystemPath(c.disk, &shown)) << c.disk;
    EXPECT_EQ(shown, c.shown);
  }
}

// Written key by key and whole, read back: the files are named in UTF-8,
// their text stays Windows-1252, and nothing else is left in the folder.
TEST(SystemPath, IniFilesAreNamedInUtf8) {
  TempDir dir;
  std::vector<std::string> expected;
  for (const NameForms& n : UmlautNames()) {
    SCOPED_TRACE(n.disk);
    const std::string file = dir.path() + "/" + n.memory;
    ASSERT_TRUE(WritePrivateProfileStringA("USER-1", "DataDir", file.c_str(), file.c_str()));
    EXPECT_EQ(ReadFileBytes(dir.path() + "/" + n.disk), "[USER-1]\r\nDataDir=" + file + "\r\n");
    char buf[MAX_PATH] = "";
    GetPrivateProfileStringA("USER-1", "DataDir", "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(buf, file);

    CIniDocument doc;
    ASSERT_EQ(doc.Load(file.c_str()), CIniDocument::kLoaded);
    ASSERT_TRUE(doc.Write("USER-1", "ShortName", n.memory.c_str()));
    ASSERT_TRUE(doc.Save(file.c_str()));
    ASSERT_EQ(doc.Load(file.c_str()), CIniDocument::kLoaded);
    EXPECT_EQ(doc.GetText(), "[USER-1]\r\nDataDir=" + file + "\r\nShortName=" + n.memory + "\r\n");
    expected.push_back(n.disk);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesOnDisk(dir.path()), expected);
}

// What a killed save of a file with umlauts left is found by its name on
// disk; names that have no form in memory stay untouched.
TEST(SystemPath, KilledSaveOfAnUmlautFileIsRemoved) {
  TempDir dir;
  const pid_t child = EndedProcessId();
  ASSERT_GT(child, 0);
  const std::string dead = std::to_string(child);
  const NameForms& name = UmlautNames()[0];
  ASSERT_TRUE(WriteFileBytes(dir.file(name.disk + ".usr.~" + dead + "-7"), "[A]\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir.file(kNameWithoutCp1252 + ".usr.~" + dead + "-7"), "[A]\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir.file(kCp1252BytesOnDisk + ".usr.~" + dead + "-7"), "[A]\r\n"));

  CIniDocument doc;
  ASSERT_TRUE(doc.Write("A", "k", "v"));
  ASSERT_TRUE(doc.Save(dir.file(name.memory + ".usr").c_str()));
  std::vector<std::string> expected = {name.disk + ".usr", kNameWithoutCp1252 + ".usr.~" + dead + "-7",
                                       kCp1252BytesOnDisk + ".usr.~" + dead + "-7"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesOnDisk(dir.path()), expected);
}

}  // namespace
