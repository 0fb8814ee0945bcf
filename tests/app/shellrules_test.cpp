#include "app/shellrules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/proginifile.h"
#include "support/name_forms.h"
#include "support/temp_dir.h"

namespace {

TEST(ShellRules, AdminSwitchAnywhereAfterTheFirstCharacter) {
  struct Case {
    std::vector<std::string> args;
    bool admin;
  };
  const Case cases[] = {
      {{"/opt/kelvix/kelvix", "/ADMIN"}, true},
      {{"/opt/kelvix/kelvix", "/admin"}, false},  // case-sensitive
      {{"/opt/kelvix/kelvix", "/ADMINISTRATOR"}, true},
      {{"/opt/kelvix/kelvix", "datei/ADMIN.txt"}, true},
      {{"/ADMIN"}, false},  // at the very first character
      {{"/opt/kelvix/kelvix"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(JoinCommandLine(c.args));
    EXPECT_EQ(HasAdminSwitch(JoinCommandLine(c.args)), c.admin);
  }
}

// The framework's parser skips switches: "/" and a single word is a document
// only when it names an existing file, and "/ADMIN" never is. A path with a
// further "/" is a document whether or not it is there: opening it decides.
TEST(ShellRules, DocumentArgumentSkipsSwitches) {
  TempDir dir;
  const std::string doc = dir.file("messung.kvx");
  ASSERT_TRUE(WriteFileBytes(doc, "x"));
  const NameForms& umlauts = UmlautNames()[1];
  ASSERT_TRUE(WriteFileBytes(dir.file(umlauts.disk), "x"));
  const std::string umlautDoc = dir.file(umlauts.memory);
  struct Case {
    std::vector<std::string> args;
    std::string document;
  };
  const Case cases[] = {
      {{"kelvix"}, ""},
      {{"kelvix", "/ADMIN"}, ""},
      {{"kelvix", "/admin"}, ""},
      {{"kelvix", "/ADMINX"}, ""},
      {{"kelvix", "/foo"}, ""},
      {{"kelvix", "-x"}, ""},
      {{"kelvix", ""}, ""},
      {{"kelvix", "/FOO"}, ""},
      {{"kelvix", dir.path()}, dir.path()},  // a folder, refused when opened
      {{"kelvix", "/home/lab/missing.kvx"}, "/home/lab/missing.kvx"},
      {{"kelvix", "/ADMIN", dir.file("fehlt.kvx")}, dir.file("fehlt.kvx")},
      {{"kelvix", doc}, doc},
      {{"kelvix", umlautDoc}, umlautDoc},
      {{"kelvix", "--sync", "/admin", "/foo", doc}, doc},
      {{"kelvix", "messung.kvx"}, "messung.kvx"},  // not a switch: opening it decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(JoinCommandLine(c.args));
    EXPECT_EQ(DocumentArgument(c.args), c.document);
  }
}

// The configuration chooser opens in the folder of the file with its bare
// name; otherwise in the first fallback folder that exists.
TEST(ShellRules, ChooserStartsAtTheFileOrAFallbackFolder) {
  TempDir dir;
  const std::string user = dir.file("user");
  ASSERT_TRUE(std::filesystem::create_directory(user));
  const NameForms& umlauts = UmlautNames()[0];
  ASSERT_TRUE(std::filesystem::create_directory(dir.file(umlauts.disk)));
  const std::string umlautFolder = dir.file(umlauts.memory);
  struct Case {
    std::string path;
    std::vector<std::string> fallbacks;
    std::string folder, name;
  };
  const Case cases[] = {
      {user + "/KELVIX.STP", {dir.path()}, user, "KELVIX.STP"},
      {umlautFolder + "/KELVIX.STP", {dir.path()}, umlautFolder, "KELVIX.STP"},
      {"", {umlautFolder, user}, umlautFolder, ""},
      {"", {user, dir.path()}, user, ""},
      {"", {"", dir.path()}, dir.path(), ""},
      {dir.file("weg/KELVIX.STP"), {"", user}, user, ""},  // its folder is gone
      {"KELVIX.STP", {user}, user, ""},
      {"", {dir.file("weg")}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ChooserStart start = ChooserStartFor(c.path, c.fallbacks);
    EXPECT_EQ(start.folder, c.folder);
    EXPECT_EQ(start.name, c.name);
  }
}

TEST(ShellRules, AccessLockAndStatusTexts) {
  EXPECT_STREQ(AccessLockMessage(false, false, 1), shelltext::kNoAdmin);
  EXPECT_STREQ(AccessLockMessage(false, true, 1), shelltext::kNoAdmin);
  EXPECT_STREQ(AccessLockMessage(true, true, 1), shelltext::kStopFirst);
  EXPECT_EQ(AccessLockMessage(true, true, 0), nullptr);
  EXPECT_EQ(AccessLockMessage(true, false, 1), nullptr);

  EXPECT_EQ(MeasStatusText(3), "Messung Ein (3 Kan\xE4le)");
  EXPECT_EQ(MeasStatusText(0), "Messung AUS");
  EXPECT_EQ(MeasStatusText(-1), "Messung AUS");
  EXPECT_EQ(MeasStatusText(4, 1), "Schreibfehler: 1 Kanal");
  EXPECT_EQ(MeasStatusText(4, 2), "Schreibfehler: 2 Kan\xE4le");
  EXPECT_EQ(MeasStatusText(4, 0, 1), "Keine Antwort: 1 Kanal");
  EXPECT_EQ(MeasStatusText(4, 0, 3), "Keine Antwort: 3 Kan\xE4le");
  EXPECT_EQ(MeasStatusText(4, 1, 2), "Schreibfehler: 1 Kanal");
  // Stopped channels whose last values wait for a disk that does not answer.
  EXPECT_EQ(MeasStatusText(0, 0, 2), "Keine Antwort: 2 Kan\xE4le");
  EXPECT_EQ(MeasStatusText(4, 0, 0, 1), "Verz\xF6gert: 1 Kanal");
  EXPECT_EQ(MeasStatusText(4, 0, 0, 2), "Verz\xF6gert: 2 Kan\xE4le");
  EXPECT_EQ(MeasStatusText(4, 0, 1, 2), "Keine Antwort: 1 Kanal");
  // A stopped channel whose last values wait for a late disk.
  EXPECT_EQ(MeasStatusText(0, 0, 0, 1), "Verz\xF6gert: 1 Kanal");
  EXPECT_EQ(MeasStatusText(0, 1), "Messung AUS");
  EXPECT_FALSE(MeasStatusIsFault(0, 0, 0));
  EXPECT_TRUE(MeasStatusIsFault(0, 0, 1));
  EXPECT_TRUE(MeasStatusIsFault(0, 1, 0));
}

// The box shows the user whose name equals the active one, not the first
// whose name begins with it.
TEST(ShellRules, ActiveUserEntryEqualsTheNameIgnoringCase) {
  const std::vector<std::string> entries = {"--", "Alex", "Al", "\xC4rger", "AL"};
  EXPECT_EQ(FindUserEntry(entries, "Al"), 2);
  EXPECT_EQ(FindUserEntry(entries, "aL"), 2);
  EXPECT_EQ(FindUserEntry(entries, "AL"), 4);
  EXPECT_EQ(FindUserEntry(entries, "ALEX"), 1);
  EXPECT_EQ(FindUserEntry(entries, "\xE4rger"), 3);
  EXPECT_EQ(FindUserEntry(entries, "--"), 0);
  EXPECT_EQ(FindUserEntry(entries, "A"), -1);
  EXPECT_EQ(FindUserEntry(entries, nullptr), -1);
}

// Defining the sets twice gives the same sets, not twice the columns.
TEST(ShellRules, ColumnSetsInDisplayOrder) {
  CProgIniFile ini;
  DefineColumnSets(ini);
  DefineColumnSets(ini);
  EXPECT_STREQ(ini.m_colsResult.GetName(), "GRID_RESULT");
  ASSERT_EQ(ini.m_colsResult.GetCount(), 12);
  const int resultIds[] = {2, 4, 5, 6, 7, 9, 10, 12, 13, 14, 11, 8};
  for (int pos = 0; pos < 12; ++pos) EXPECT_EQ(ini.m_colsResult.GetId(pos), resultIds[pos]) << pos;
  EXPECT_STREQ(ini.m_colsResult.GetTitle(1), "Temperatur[\xB0" "C]");
  EXPECT_STREQ(ini.m_colsResult.GetTitle(-1), "Kanal");
  EXPECT_EQ(ini.m_colsResult.GetWidth(-1), 120);

  EXPECT_STREQ(ini.m_colsStart.GetName(), "GRID_START");
  ASSERT_EQ(ini.m_colsStart.GetCount(), 5);
  EXPECT_EQ(ini.m_colsStart.IsReadOnly(0), 1);  // "Status"
  EXPECT_EQ(ini.m_colsStart.IsReadOnly(1), 0);  // "Aktion"
  EXPECT_EQ(ini.m_colsStart.IsReadOnly(4), 1);  // "Verzeichnis"
  EXPECT_EQ(ini.m_colsStart.GetCol(2)->IsFixed(), 1);

  EXPECT_EQ(ini.m_colsUser.GetCount(), 4);
  EXPECT_STREQ(ini.m_colsUser.GetTitle(-1), "User");
  EXPECT_EQ(ini.m_colsSetup.GetCount(), 3);
  EXPECT_EQ(ini.m_colsSetup.GetCol(2)->IsFixed(), 1);  // "Aktiv"
}

}  // namespace
