// The choice of a user directory: what it completes in a run that could not
// set itself up at start, and what it leaves in a run that could.

#include "app/userdirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settingsstore.h"
#include "can/canlibload.h"
#include "canlib_sim/canlib_sim.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/env_scope.h"
#include "support/name_forms.h"
#include "support/program_globals.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

const std::string kTemplate = "[CAN]\r\nInterface=\r\nBaudrate=250kBaud\r\n[Measure]\r\nSamplingrate[s]=2\r\n"
                              "[Channel-1]\r\nCode=101\r\n[Channel-2]\r\nCode=102\r\n[Channel-3]\r\nCode=103\r\n";
const std::string kOwnConfig = "[Measure]\r\nSamplingrate[s]=5\r\n[Channel-1]\r\nCode=7\r\n";
const std::string kOwnUsers = "[ADMIN]\r\nPassword=Geheim\r\n[USER-1]\r\nShortName=Anna\r\n";

class UserDirectory : public ::testing::Test {
 protected:
  UserDirectory() {
    canSimReset();
    SetCanlibFileName(KELVIX_SIM_CANLIB);
    ResetProgramGlobals();
    g_ProgIniFile.SetBaseName("KELVIX");
    g_UserList.SetDefaultPassword("Qelum");
  }
  ~UserDirectory() override {
    ResetProgramGlobals();
    canSimReset();
  }

  TempDir dir_;
  EnvScope settingsStore_{"XDG_CONFIG_HOME", dir_.file("config")};
  ScriptedMessageBoxes boxes_;
};

TEST_F(UserDirectory, FirstChoiceCompletesWhatTheStartLacked) {
  const StartGaps all{true, true, true};
  const StartGaps configOnly{false, false, true};
  const struct Case {
    const char* name;
    StartGaps gaps;
    bool withUsers;       // the folder holds a user list file
    bool withConfig;      // the folder holds a configuration file
    bool withTemplate;    // the template is beside the program
    bool reportNamed;
    std::vector<std::string> users;
    const char* password;
    int channels;
    std::string config;   // the folder's configuration file afterwards, "" none
    std::vector<std::string> messages;
  } cases[] = {
      {"new installation, empty folder", all, false, false, true, true, {}, "Qelum", 3, kTemplate, {}},
      {"new installation, folder of an earlier one", all, true, true, true, true, {"Anna"}, "Geheim", 1,
       kOwnConfig, {}},
      {"new installation, no template", all, false, false, false, true, {}, "Qelum", 0, "",
       {"Konfigurationsfile <$/KELVIX.STP> konnte nicht aus der Vorlage <$/fehlt.stp> erstellt werden: Vorlage "
        "nicht gefunden",
        "Fehler Open: "}},
      {"user directory at start without configuration", configOnly, true, false, true, false, {"Demo"}, "", 3,
       kTemplate, {}},
      {"set up at start", StartGaps{}, true, false, true, false, {"Demo"}, "", 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramGlobals();  // as a start without a user directory leaves them
    boxes_.Clear();
    // What a start that read a list has in memory; a start without one has nothing.
    if (!c.gaps.noUserListRead) g_UserList.AddUser("Demo", nullptr);
    const std::string folder = dir_.file(std::to_string(&c - cases));
    std::filesystem::create_directories(folder);
    if (c.withUsers) {
      ASSERT_TRUE(WriteFileBytes(folder + "/KELVIX.USR", kOwnUsers));
    }
    if (c.withConfig) {
      ASSERT_TRUE(WriteFileBytes(folder + "/KELVIX.STP", kOwnConfig));
    }
    const std::string templ = folder + (c.withTemplate ? "/vorlage.stp" : "/fehlt.stp");
    if (c.withTemplate) {
      ASSERT_TRUE(WriteFileBytes(templ, kTemplate));
    }

    ApplyUserDirectory(folder, c.gaps, templ);

    EXPECT_STREQ(g_ProgIniFile.GetUserPath(), folder.c_str());
    EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), folder);
    EXPECT_EQ(g_LogFile.GetFileName(), c.reportNamed ? folder + "/KELVIX.LOG" : "");
    if (c.reportNamed) {
      EXPECT_NE(ReadFileBytes(folder + "/KELVIX.LOG").find("Programm Start - KELVIX"), std::string::npos);
    }
    std::vector<std::string> users;
    for (int i = 1; i <= g_UserList.GetCount(); ++i) users.emplace_back(g_UserList.GetShortNameAt(i));
    EXPECT_EQ(users, c.users);
    if (c.gaps.noUserListRead) {
      EXPECT_STREQ(g_UserList.GetAdminPassword(), c.password);
    }
    EXPECT_EQ(g_Measure.m_ChanList.GetCount(), c.channels);
    EXPECT_EQ(g_Measure.IsInitialized(), c.channels > 0 ? 1 : 0);
    EXPECT_EQ(g_Measure.m_bListChanged != 0, c.gaps.noMeasurement);
    EXPECT_EQ(g_Measure.m_bStatusChanged != 0, c.gaps.noMeasurement);
    EXPECT_EQ(std::filesystem::exists(folder + "/KELVIX.STP"), !c.config.empty());
    if (!c.config.empty()) {
      EXPECT_EQ(ReadFileBytes(folder + "/KELVIX.STP"), c.config);
    }
    ASSERT_EQ(boxes_.count(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      std::string expected = c.messages[i];
      for (size_t at; (at = expected.find('$')) != std::string::npos;) expected.replace(at, 1, folder);
      EXPECT_EQ(boxes_.texts()[i].substr(0, expected.size()), expected);
    }
  }
}

// A folder with umlauts, chosen in a new installation: the files land in
// the folder that the disk names in UTF-8, the settings store keeps the path
// in UTF-8 as well, and it reads back as the path in memory.
TEST_F(UserDirectory, FolderWithUmlauts) {
  const NameForms& name = UmlautNames()[0];
  const std::string folder = dir_.file(name.memory);
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file(name.disk)));
  ASSERT_TRUE(WriteFileBytes(dir_.file("Vorlage " + name.disk + ".stp"), kTemplate));

  ApplyUserDirectory(folder, StartGaps{true, true, true}, dir_.file("Vorlage " + name.memory + ".stp"));

  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;
  EXPECT_EQ(g_Measure.m_ChanList.GetCount(), 3);
  EXPECT_EQ(NamesOnDisk(dir_.file(name.disk)), (std::vector<std::string>{"KELVIX.LOG", "KELVIX.STP"}));
  EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), folder);
  EXPECT_NE(ReadFileBytes(SettingsStorePath()).find("UserPath=" + dir_.file(name.disk) + "\n"), std::string::npos)
      << ReadFileBytes(SettingsStorePath());
}

// A template copy never replaces a file, and says why it did not copy.
TEST(CopyIntoNewFile, NewFilesOnly) {
  TempDir dir;
  const std::string from = dir.file("vorlage.stp");
  const std::string existing = dir.file("da.stp");
  ASSERT_TRUE(WriteFileBytes(from, kTemplate));
  ASSERT_TRUE(WriteFileBytes(existing, "alt"));
  const struct {
    std::string from;
    std::string to;
    const char* cause;
  } cases[] = {
      {from, dir.file("neu.stp"), ""},
      {from, existing, "Datei existiert bereits"},
      {dir.file("fehlt.stp"), dir.file("neu2.stp"), "Vorlage nicht gefunden"},
      {from, dir.file("fehlt/neu.stp"), "Datei nicht gefunden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyIntoNewFile(c.from, c.to), c.cause) << c.to;
  }
  EXPECT_EQ(ReadFileBytes(dir.file("neu.stp")), kTemplate);
  EXPECT_EQ(ReadFileBytes(existing), "alt");
  EXPECT_FALSE(std::filesystem::exists(dir.file("neu2.stp")));
}

}  // namespace
