#include "app/programsettings.h"

#include <gtest/gtest.h>

#include "settings/user.h"
#include "support/temp_dir.h"

namespace {

TEST(ProgramSettings, ShippedFileGivesTheAdministratorPassword) {
  // The build puts kelvix.ini beside every binary, this test's included.
  EXPECT_EQ(LoadProgramSettings(ProgramSettingsPath()).defaultAdminPassword, "Qelum");
}

TEST(ProgramSettings, UserListTakesTheSettingWhenItsFileHasNoPassword) {
  TempDir dir;
  const std::string settingsFile = dir.file("kelvix.ini");
  ASSERT_TRUE(WriteFileBytes(settingsFile, "[Admin]\r\nDefaultPassword=geheim\r\n"));
  const std::string userFile = dir.file("k.usr");
  ASSERT_TRUE(WriteFileBytes(userFile, "[USER-1]\r\nShortName=MM\r\n"));

  ApplyProgramSettings(LoadProgramSettings(settingsFile));
  g_UserList.Load(userFile.c_str());
  EXPECT_STREQ(g_UserList.GetAdminPassword(), "geheim");

  EXPECT_EQ(LoadProgramSettings(dir.file("missing.ini")).defaultAdminPassword, "");
}

}  // namespace
