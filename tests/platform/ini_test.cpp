#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

// A hand-made file with mixed line ends, comments, odd spacing, quotes,
// Windows-1252 bytes and no line end after its last line.
const std::string kFile =
    "; Kommentar\r\n"
    "[CAN]\r\n"
    "Interface = 0\r\n"
    "BitRate=500000   \r\n"
    "\r\n"
    "[Measure]\n"
    "  Interval\t=\t 1000 \n"
    "Name=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Unit=\xB0" "C\r\n"
    "Gr\xF6\xDF" "e=Gr\xF6\xDF" "e\r\n"
    "NoEquals line\r\n"
    ";Commented=1\r\n"
    "\r\n"
    "[ Channel-1 ]\r\n"
    "Name=Kanal 1\r\n"
    "Hex=0x1F\r\n"
    "Neg= -42abc\r\n"
    "Text=abc\r\n"
    "Last=end";

class Ini : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteFileBytes(path_, kFile)); }

  std::string Get(const char* section, const char* key, const char* def, DWORD size = 256) {
    std::string buf(size, '#');
    const DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, path_.c_str());
    EXPECT_EQ(buf[n], '\0');
    return buf.substr(0, n);
  }
  std::string Contents() const { return ReadFileBytes(path_); }

  TempDir dir_;
  std::string path_ = dir_.file("test.stp");
};

TEST_F(Ini, ReadsValues) {
  const struct {
    const char* section;
    const char* key;
    const char* def;
    std::string expected;
  } cases[] = {
      {"CAN", "Interface", "x", "0"},
      {"can", "BITRATE", "x", "500000"},
      {"Measure", "interval", "x", "1000"},
      {"Measure", "Name", "x", "  quoted  "},
      {"Measure", "Single", "x", "x"},
      {"Measure", "Half", "d", "\"open"},
      {"Measure", "Empty", "d", ""},
      {"Measure", "Unit", "", "\xB0" "C"},
      {"MEASURE", "GR\xD6\xDF" "E", "", "Gr\xF6\xDF" "e"},
      {"Measure", "NoEquals line", "d", "d"},
      {"Measure", ";Commented", "d", "d"},
      {"Measure", "Missing", "def \t ", "def"},
      {"Measure", "Missing", nullptr, ""},
      {"Missing", "Name", "d", "d"},
      {"Channel-1", "Name", "", "Kanal 1"},
      {" channel-1\t", " Last ", "", "end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Get(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
  }
  const std::string missing = dir_.file("missing.stp");
  char buf[16] = "#";
  EXPECT_EQ(GetPrivateProfileStringA("CAN", "Interface", "dflt", buf, sizeof buf, missing.c_str()), 4u);
  EXPECT_STREQ(buf, "dflt");
}

TEST_F(Ini, CutsToTheBuffer) {
  EXPECT_EQ(Get("Channel-1", "Name", "", 5), "Kana");
  EXPECT_EQ(Get("Channel-1", "Name", "", 1), "");
  EXPECT_EQ(Get("Channel-1", "Missing", "Vorgabe", 4), "Vor");
  char untouched = 'x';
  EXPECT_EQ(GetPrivateProfileStringA("CAN", "Interface", "", &untouched, 0, path_.c_str()), 0u);
  EXPECT_EQ(untouched, 'x');
}

TEST_F(Ini, ListsSectionsAndKeys) {
  EXPECT_EQ(Get(nullptr, nullptr, "d"), std::string("CAN\0Measure\0Channel-1\0", 22));
  EXPECT_EQ(Get("channel-1", nullptr, "d"), std::string("Name\0Hex\0Neg\0Text\0Last\0", 23));
  EXPECT_EQ(Get("Missing", nullptr, "d"), "");
  // Cut lists still end in two NULs.
  char buf[8];
  EXPECT_EQ(GetPrivateProfileStringA("Channel-1", nullptr, "", buf, sizeof buf, path_.c_str()), 6u);
  EXPECT_EQ(std::string(buf, 8), std::string("Name\0H\0\0", 8));
  const std::string missing = dir_.file("missing.stp");
  buf[0] = buf[1] = 'x';
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, missing.c_str()), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], '\0');
}

TEST_F(Ini, ReadsNumbers) {
  EXPECT_EQ(GetPrivateProfileIntA("Measure", "Interval", -1, path_.c_str()), 1000u);
  EXPECT_EQ(GetPrivateProfileIntA("Channel-1", "Hex", -1, path_.c_str()), 31u);
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Channel-1", "Neg", 0, path_.c_str())), -42);
  EXPECT_EQ(GetPrivateProfileIntA("Channel-1", "Text", 7, path_.c_str()), 0u);  // present but no number
  EXPECT_EQ(GetPrivateProfileIntA("CAN", "Interface", 5, path_.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("Measure", "Empty", 7, path_.c_str()), 7u);
  EXPECT_EQ(GetPrivateProfileIntA("Measure", "Missing", -3, path_.c_str()), static_cast<UINT>(-3));
  EXPECT_EQ(GetPrivateProfileIntA("CAN", "Interface", 9, dir_.file("missing.stp").c_str()), 9u);
}

// Every write changes only the bytes named: `from` (first occurrence) becomes
// `to`; an empty `from` appends `to`.
TEST_F(Ini, WritesInPlaceAndKeepsEveryOtherByte) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
    std::string from;
    std::string to;
  } cases[] = {
      // An update keeps the key's spelling from the file and ends in CR LF.
      {"measure", "INTERVAL", "2000", "  Interval\t=\t 1000 \n", "Interval=2000\r\n"},
      {"CAN", "Interface", "Gr\xF6\xDF" "e", "Interface = 0\r\n", "Interface=Gr\xF6\xDF" "e\r\n"},
      {"Channel-1", "Last", "", "Last=end", "Last=\r\n"},
      // A new key follows the section's last non-blank line.
      {"CAN", "New", "1", "BitRate=500000   \r\n", "BitRate=500000   \r\nNew=1\r\n"},
      {"Measure", "New", "1", ";Commented=1\r\n", ";Commented=1\r\nNew=1\r\n"},
      {"Channel-1", "New", "1", "Last=end", "Last=end\r\nNew=1\r\n"},
      // A new section goes to the end after one blank line.
      {"Neu", "Key", "Wert", "Last=end", "Last=end\r\n\r\n[Neu]\r\nKey=Wert\r\n"},
      // Deletions.
      {"CAN", "BitRate", nullptr, "BitRate=500000   \r\n", ""},
      {"Measure", "Interval", nullptr, "  Interval\t=\t 1000 \n", ""},
      {"CAN", nullptr, nullptr, "[CAN]\r\nInterface = 0\r\nBitRate=500000   \r\n\r\n", ""},
      {"Measure", nullptr, "ignored", kFile.substr(kFile.find("[Measure]"), kFile.find("[ Channel") - kFile.find("[Measure]")), ""},
      // Deleting what is not there changes nothing.
      {"CAN", "Missing", nullptr, "", ""},
      {"Missing", nullptr, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + (c.key ? c.key : "(null)"));
    ASSERT_TRUE(WriteFileBytes(path_, kFile));
    std::string expected = kFile;
    if (c.from.empty()) {
      expected += c.to;
    } else {
      expected.replace(expected.find(c.from), c.from.size(), c.to);
    }
    EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, path_.c_str()));
    EXPECT_EQ(Contents(), expected);
  }
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(Ini, RefusesBadWritesAndLeavesTheFile) {
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "Key", "Value", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("CAN", "Key", "a\r\n[ADMIN]\r\nPassword=x", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("CAN", "Key=1", "x", path_.c_str()));
  EXPECT_EQ(Contents(), kFile);
  // A folder in place of the file.
  EXPECT_FALSE(WritePrivateProfileStringA("CAN", "Key", "x", dir_.path().c_str()));
}

TEST(IniNewFile, CreatesTheFileButNotItsFolder) {
  TempDir dir;
  const std::string path = dir.file("neu.usr");
  EXPECT_TRUE(WritePrivateProfileStringA("USER-1", "Name", nullptr, path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));  // deleting nothing writes nothing

  ASSERT_TRUE(WritePrivateProfileStringA("USER-1", "Name", "M\xFCller", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("USER-1", "Dir", "/data", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("ADMIN", "Password", "", path.c_str()));
  EXPECT_EQ(ReadFileBytes(path),
            "[USER-1]\r\nName=M\xFCller\r\nDir=/data\r\n"
            "\r\n[ADMIN]\r\nPassword=\r\n");

  // The file keeps its access rights.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("ADMIN", "Password", "geheim", path.c_str()));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A read-only file is refused and stays as it was (the rename would need
  // only the folder's rights).
  const std::string before = ReadFileBytes(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileStringA("ADMIN", "Password", "anders", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("ADMIN", nullptr, nullptr, path.c_str()));
  EXPECT_EQ(ReadFileBytes(path), before);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  const std::string inMissingFolder = dir.file("nicht-da/neu.usr");
  EXPECT_FALSE(WritePrivateProfileStringA("USER-1", "Name", "x", inMissingFolder.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.file("nicht-da")));
}

// A write that fails half-way (here: the file-size limit) keeps the old file.
TEST(IniNewFile, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("cfg.stp");
  ASSERT_TRUE(WriteFileBytes(path, kFile));
  BOOL ok = TRUE;
  {
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.InForce());
    ok = WritePrivateProfileStringA("CAN", "Interface", "1", path.c_str());
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadFileBytes(path), kFile);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A section without a name is left out of the list, and the list goes on.
TEST(IniSections, NamelessSectionDoesNotEndTheList) {
  TempDir dir;
  const std::string path = dir.file("u.usr");
  ASSERT_TRUE(WriteFileBytes(path, "[A]\r\n[]\r\nx=1\r\n[ ]\r\n[B]\r\n"));
  char buf[32];
  ASSERT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, path.c_str()), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));
  // The nameless section is still there to be read.
  EXPECT_EQ(GetPrivateProfileIntA("", "x", 0, path.c_str()), 1u);
}

// One read answers every key as the profile functions do, and writes in
// memory leave the bytes that the same writes one by one leave in the file,
// also where a write changes how later lines read.
TEST(IniDocument, WritesInMemoryEqualWritesOneByOne) {
  struct Op {
    const char* section;
    const char* key;
    const char* value;
  };
  const std::vector<std::vector<Op>> sequences = {
      {{"measure", "INTERVAL", "2000"}, {"Measure", "New", "1"}, {"Neu", "A", "1"}, {"neu", "B", "2"},
       {"MEASURE", "new", "2"}, {"Neu", "a", "3"}},
      {{"CAN", nullptr, nullptr}, {"CAN", "Interface", "x"}, {"Measure", "Interval", nullptr},
       {"Measure", "Interval", "3"}},
      // A key that makes a section line, and a key that makes a comment.
      {{"Measure", "[X", "Y]"}, {"X=Y", "K", "1"}, {"Measure", "Later", "2"}, {"Measure", ";C", "1"},
       {"Measure", ";C", "2"}},
      {{" Channel-1 ", " Name ", " "}, {"Channel-1", "Last", "neu"}, {"Channel-1", "Last", nullptr},
       {"Channel-1", "Neg", "-1"}, {"Channel-1", nullptr, "x"}, {"Channel-1", "Name", "wieder"}},
      // Refused writes change nothing.
      {{"CAN", "Key=1", "x"}, {"CAN", "Key", "a\r\nb"}, {nullptr, "Key", "x"}, {"CAN", "Ok", "1"}},
  };
  TempDir dir;
  const std::string path = dir.file("seq.ini");
  for (const auto& ops : sequences) {
    SCOPED_TRACE(ops.front().section ? ops.front().section : "(null)");
    ASSERT_TRUE(WriteFileBytes(path, kFile));
    CIniDocument doc;
    ASSERT_EQ(doc.Load(path.c_str()), CIniDocument::kLoaded);
    EXPECT_FALSE(doc.IsModified());
    for (const Op& op : ops) {
      EXPECT_EQ(doc.Write(op.section, op.key, op.value), WritePrivateProfileStringA(op.section, op.key, op.value,
                                                                                     path.c_str()));
      EXPECT_EQ(doc.GetText(), ReadFileBytes(path));
      // And it reads like the file.
      for (const char* key : {"Interval", "New", "Name", "K", "Later", "Last", "Ok"}) {
        for (const char* section : {"Measure", "Channel-1", "X=Y", "CAN", "Neu"}) {
          char a[64];
          char b[64];
          const DWORD na = doc.GetString(section, key, "-", a, sizeof a);
          const DWORD nb = GetPrivateProfileStringA(section, key, "-", b, sizeof b, path.c_str());
          EXPECT_EQ(std::string(a, na), std::string(b, nb)) << section << "/" << key;
        }
      }
    }
    EXPECT_TRUE(doc.IsModified());
  }

  // Removing sections by name is deleting them one by one, all of a name.
  ASSERT_TRUE(WriteFileBytes(path, "x=0\r\n[A]\r\n1\r\n[b]\r\n[a]\r\n2\r\n[C]\r\nk=v\r\n[B]"));
  CIniDocument doc;
  ASSERT_EQ(doc.Load(path.c_str()), CIniDocument::kLoaded);
  EXPECT_EQ(doc.RemoveSections([](std::string_view n) { return n == "A" || n == "a" || n == "B"; }), 3);
  EXPECT_EQ(doc.GetText(), "x=0\r\n[b]\r\n[C]\r\nk=v\r\n");
  EXPECT_EQ(doc.GetInt("c", "K", 0), 0u);
  EXPECT_TRUE(doc.HasKey("c", "k"));
  EXPECT_FALSE(doc.HasKey("a", "k"));
}

// Only a regular file is read, and nothing waits on a pipe or device.
TEST(IniDocument, LoadRefusesWhatIsNoFile) {
  TempDir dir;
  const std::string pipe = dir.file("pipe.ini");
  const std::string locked = dir.file("locked.ini");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileBytes(locked, "[A]\r\nk=1\r\n"));
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const struct {
    std::string path;
    bool asOtherUser;
    const char* expected;
  } cases[] = {
      {dir.file("missing.ini"), false, "1 nicht gefunden"},
      {dir.file("missing.ini/x.ini"), false, "1 nicht gefunden"},
      {dir.path(), false, "2 ist ein Ordner"},
      {pipe, false, "3 ist keine normale Datei"},
      {"/dev/null", false, "3 ist keine normale Datei"},
      {locked, true, "4 nicht lesbar (keine Berechtigung)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // In a child, so that a read that waits fails the test instead of hanging it.
    const std::string result = RunInChild(
        [&] {
          CIniDocument doc;
          const int loaded = doc.Load(c.path.c_str());
          char buf[8];
          GetPrivateProfileStringA("A", "k", "d", buf, sizeof buf, c.path.c_str());
          const BOOL written = WritePrivateProfileStringA("A", "k", "2", c.path.c_str());
          return std::to_string(loaded) + " " + doc.GetFailureText() + (doc.GetText().empty() ? "" : " text") +
                 (std::string(buf) == "d" ? "" : " read") + (written && loaded > 1 ? " written" : "");
        },
        c.asOtherUser);
    EXPECT_EQ(result, c.expected);
  }
}

// Values are written so that they read back exactly.
TEST(IniValue, QuotedWhereTheReaderWouldStripOrTrim) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"plain", "plain"},     {"", ""},           {" a", "\" a\""},     {"a\t", "\"a\t\""},
      {"\"q\"", "\"\"q\"\""}, {"'q'", "\"'q'\""}, {"\"half", "\"half"}, {"'", "'"},
      {"a \" b", "a \" b"},
  };
  TempDir dir;
  const std::string path = dir.file("v.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IniValueText(c.text), c.written);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", IniValueText(c.text).c_str(), path.c_str()));
    char buf[32];
    GetPrivateProfileStringA("S", "K", "-", buf, sizeof buf, path.c_str());
    EXPECT_STREQ(buf, c.text);
  }
}

}  // namespace
