#include "app/programsettings.h"

#include <gtest/gtest.h>

#include "can/canlibload.h"
#include "settings/user.h"
#include "support/temp_dir.h"

namespace {

TEST(ProgramSettings, ShippedFileGivesTheAdministratorPasswordAndTheVendorsLibrary) {
  // The file as it ships: the copy beside the program is the user's to edit.
  const ProgramSettings shipped = LoadProgramSettings(KELVIX_SHIPPED_SETTINGS);
  EXPECT_EQ(shipped.defaultAdminPassword, "Qelum");
  EXPECT_EQ(shipped.canLibrary, "");
  SetCanlibFileName(KELVIX_SIM_CANLIB);
  ApplyProgramSettings(shipped);
  EXPECT_STREQ(GetCanlibFileName(), "libcanlib.so.1");
}

// [CAN] Library names the file that the CAN layer loads.
TEST(ProgramSettings, LibraryKeyNamesTheCanLibrary) {
  TempDir dir;
  const std::string settingsFile = dir.file("kelvix.ini");
  const struct {
    const char* value;
    std::string file;
  } cases[] = {
      {"libkelvix_canlib_sim.so", "libkelvix_canlib_sim.so"},  // the system's search, the program's folder first
      {"/opt/kvaser/lib/libcanlib.so.1", "/opt/kvaser/lib/libcanlib.so.1"},
      {"can/libcanlib.so.1", ProgramFilePath("can/libcanlib.so.1")},  // from the program's folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(WriteFileBytes(settingsFile, std::string("[CAN]\r\nLibrary= ") + c.value + " \r\n"));
    ApplyProgramSettings(LoadProgramSettings(settingsFile));
    EXPECT_EQ(GetCanlibFileName(), c.file);
  }
  EXPECT_EQ(ProgramFilePath("can/libcanlib.so.1").front(), '/');
  SetCanlibFileName(KELVIX_SIM_CANLIB);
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
