// Loading and binding the CAN library, against builds that lack an entry point.
#include "can/canlibload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "can/cankvaser.h"
#include "can_sim_util.h"
#include "support/name_forms.h"
#include "support/temp_dir.h"

namespace {

using cantest::Lines;

class CanLoadTest : public cantest::SimTest {};

int BoundCount() {
  int n = 0;
  for (int pos = 1; pos <= kCanlibProcCount; ++pos) n += CanlibProcAt(pos) != nullptr;
  return n;
}

// Each build of the stand-in binds what it exports: the one with all thirty
// entry points, the one with the Linux library's set (without the other
// platform's event wait, which is done without), and one that lacks an
// entry point the program needs (the load fails with its position).
TEST_F(CanLoadTest, EachBuildBindsWhatItExportsInOrder) {
  EXPECT_STREQ(CanlibProcName(1), "canInitializeLibrary");
  EXPECT_STREQ(CanlibProcName(17), "canReadWait");
  EXPECT_STREQ(CanlibProcName(30), "canWaitForEvent");
  EXPECT_EQ(CanlibProcName(31), nullptr);

  const struct {
    const char* file;
    int result;
    int firstUnbound;  // position of the first empty entry point; 31 none
  } cases[] = {
      {"libkelvix_canlib_sim.so", 0, 31},
      {KELVIX_SIM_CANLIB, 0, 30},
      {"libkelvix_canlib_sim_missing_canReadWait.so", -17, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SetCanlibFileName(c.file);
    ASSERT_EQ(LoadCanlib(), c.result);
    for (int pos = 1; pos <= kCanlibProcCount; ++pos)
      EXPECT_EQ(CanlibProcAt(pos) != nullptr, pos < c.firstUnbound) << CanlibProcName(pos);
    const std::string path = g_szCanlibPath;
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), c.file);
    EXPECT_STREQ(CanlibFileShown(), path.c_str()) << "a loaded library is named by its path";

    HMODULE held = g_hCanlib;
    EXPECT_EQ(LoadCanlib(), c.result);
    EXPECT_EQ(g_hCanlib, held) << "a held library is not loaded again";

    EXPECT_NE(UnloadCanlib(), 0);
    EXPECT_EQ(g_hCanlib, nullptr);
    EXPECT_EQ(g_hCanlibModule, nullptr);
    EXPECT_EQ(BoundCount(), 0);
    EXPECT_EQ(std::string(g_szCanlibPath), path) << "the path outlives the unloading";
    EXPECT_STREQ(CanlibFileShown(), c.file);
  }
  // Bound to the library's own entry points.
  SetCanlibFileName(KELVIX_SIM_CANLIB);
  ASSERT_EQ(LoadCanlib(), 0);
  EXPECT_EQ(reinterpret_cast<void*>(g_CanlibProcs.canRead), reinterpret_cast<void*>(&canRead));
  EXPECT_EQ(reinterpret_cast<void*>(g_CanlibProcs.canReadSync), reinterpret_cast<void*>(&canReadSync));
}

// A library in a folder with umlauts is loaded by its path in memory and
// named by it.
TEST_F(CanLoadTest, LibraryInAFolderWithUmlauts) {
  TempDir dir;
  const NameForms& folder = UmlautNames()[0];
  ASSERT_TRUE(std::filesystem::create_directory(dir.file(folder.disk)));
  const std::string file = "libkelvix_canlib_sim_missing_canReadWait.so";
  std::filesystem::copy_file(std::filesystem::canonical("/proc/self/exe").parent_path() / file,
                             dir.file(folder.disk + "/" + file));
  const std::string path = dir.file(folder.memory + "/" + file);
  SetCanlibFileName(path.c_str());
  EXPECT_EQ(LoadCanlib(), -17);
  EXPECT_STREQ(g_szCanlibPath, path.c_str());
  EXPECT_NE(UnloadCanlib(), 0);
}

// On 64-bit Linux the library writes identifiers and times as 8 bytes: what
// goes through the bound entry points comes back whole.
TEST_F(CanLoadTest, IdentifierAndTimeAbove32BitsPassWhole) {
  static_assert(sizeof(long) == 8, "the 8-byte arguments of 64-bit Linux");
  ASSERT_EQ(LoadCanlib(), 0);
  const CanlibProcs& lib = g_CanlibProcs;
  const int writer = lib.canOpenChannel(0, canOPEN_EXCLUSIVE);
  const int reader = lib.canOpenChannel(1, canOPEN_EXCLUSIVE);
  ASSERT_GE(writer, 0);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(lib.canBusOn(writer), canOK);
  ASSERT_EQ(lib.canBusOn(reader), canOK);

  const long id = (1L << 33) + 0x123;
  const unsigned long busTime = (1UL << 32) + 5000;
  canSimSetBusTimeMs(busTime);
  unsigned char out[2] = {0xAB, 0xCD};
  ASSERT_EQ(lib.canWrite(writer, id, out, sizeof out, 0), canOK);

  long readId = 0;
  unsigned char in[8] = {};
  unsigned int dlc = 0;
  unsigned int flags = 1;
  unsigned long time = 0;
  ASSERT_EQ(lib.canReadSync(reader, 0), canOK);
  ASSERT_EQ(lib.canRead(reader, &readId, in, &dlc, &flags, &time), canOK);
  EXPECT_EQ(readId, id);
  EXPECT_GE(time, busTime);
  EXPECT_LT(time, busTime + 60000);
  EXPECT_EQ(dlc, 2u);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(in[1], 0xCD);
  unsigned long timer = 0;
  ASSERT_EQ(lib.canReadTimer(reader, &timer), canOK);
  EXPECT_GE(timer, time);
  lib.canClose(writer);
  lib.canClose(reader);
}

TEST_F(CanLoadTest, AbsentLibraryAndUnloadWithoutLibrary) {
  EXPECT_EQ(UnloadCanlib(), 1);
  EXPECT_EQ(BoundCount(), 0);
  g_szCanlibPath[0] = '\0';
  SetCanlibFileName("libkelvix_canlib_absent.so");
  EXPECT_EQ(LoadCanlib(), -93);
  EXPECT_EQ(g_hCanlib, nullptr);
  EXPECT_STREQ(g_szCanlibPath, "");
  EXPECT_STREQ(GetCanlibLoadError(),
               "libkelvix_canlib_absent.so: cannot open shared object file: No such file or directory");
  EXPECT_STREQ(CanlibFileShown(), "libkelvix_canlib_absent.so");
  SetCanlibFileName(KELVIX_SIM_CANLIB);
  EXPECT_EQ(LoadCanlib(), 0);
  EXPECT_STREQ(GetCanlibLoadError(), "");

  // Without a file of its own the program looks for the vendor's Linux library.
  SetCanlibFileName(nullptr);
  EXPECT_STREQ(GetCanlibFileName(), "libcanlib.so.1");
}

// The load failure names the file that was tried and the loader's cause,
// also when an earlier load left the path of another file.
TEST_F(CanLoadTest, CanOpenReportsLoadFailures) {
  ASSERT_EQ(LoadCanlib(), 0);
  ASSERT_NE(UnloadCanlib(), 0);
  ASSERT_STRNE(g_szCanlibPath, "");
  {
    SetCanlibFileName("/opt/kelvix/libkelvix_canlib_absent.so");
    CCanKvaser can;
    EXPECT_EQ(can.CanOpen(), -99);
    const std::string line =
        "Kvaser Treiber CanOpen - Dll </opt/kelvix/libkelvix_canlib_absent.so> nicht geladen - Fehler LoadLibrary: "
        "/opt/kelvix/libkelvix_canlib_absent.so: cannot open shared object file: No such file or directory";
    EXPECT_EQ(can.GetErrorLog(), line + "\n");
    std::string last;
    EXPECT_EQ(can.GetLastErrorText(last), 0);
    EXPECT_EQ(last, line);
    EXPECT_EQ(can.m_bLoaded, 0);
  }
  {
    SetCanlibFileName("libkelvix_canlib_sim_missing_canReadWait.so");
    CCanKvaser can;
    EXPECT_EQ(can.CanOpen(), -99);
    std::string last;
    can.GetLastErrorText(last);
    const std::string expected = std::string("Kvaser Treiber CanOpen - Dll <") + g_szCanlibPath +
                                 "> nicht geladen - Fehler GetProcAddress Nr: -17";
    EXPECT_EQ(last, expected);
    EXPECT_EQ(Lines(can.GetErrorLog()), std::vector<std::string>{expected});
    EXPECT_EQ(can.CanClose(), 0);
    EXPECT_EQ(g_hCanlib, nullptr);
  }
}

}  // namespace
