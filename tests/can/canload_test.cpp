// Loading and binding the CAN library, against builds that lack an entry point.
#include "can/canlibload.h"

#include <gtest/gtest.h>

#include <string>

#include "can/cankvaser.h"
#include "can_sim_util.h"

namespace {

using cantest::Lines;

class CanLoadTest : public cantest::SimTest {};

int BoundCount() {
  int n = 0;
  for (int pos = 1; pos <= kCanlibProcCount; ++pos) n += CanlibProcAt(pos) != nullptr;
  return n;
}

TEST_F(CanLoadTest, FullLibraryBindsAllThirtyInOrder) {
  EXPECT_STREQ(CanlibProcName(1), "canInitializeLibrary");
  EXPECT_STREQ(CanlibProcName(17), "canReadWait");
  EXPECT_STREQ(CanlibProcName(30), "canWaitForEvent");
  EXPECT_EQ(CanlibProcName(31), nullptr);

  ASSERT_EQ(LoadCanlib(), 0);
  EXPECT_EQ(BoundCount(), 30);
  const std::string path = g_szCanlibPath;
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.size() - std::string("/libcanlib32.so").size()), "/libcanlib32.so");
  // Bound to the library's own entry points.
  EXPECT_EQ(reinterpret_cast<void*>(g_CanlibProcs.canRead), reinterpret_cast<void*>(&canRead));

  HMODULE held = g_hCanlib;
  EXPECT_EQ(LoadCanlib(), 0);
  EXPECT_EQ(g_hCanlib, held) << "a held library is not loaded again";

  EXPECT_NE(UnloadCanlib(), 0);
  EXPECT_EQ(g_hCanlib, nullptr);
  EXPECT_EQ(g_hCanlibModule, nullptr);
  EXPECT_EQ(BoundCount(), 0);
  EXPECT_EQ(std::string(g_szCanlibPath), path) << "the path outlives the unloading";
}

TEST_F(CanLoadTest, MissingEntryPointFailsWithItsPosition) {
  const struct {
    const char* file;
    int result;
  } cases[] = {{"libcanlib32_missing_canReadWait.so", -17}, {"libcanlib32_missing_canWaitForEvent.so", -30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SetCanlibFileName(c.file);
    ASSERT_EQ(LoadCanlib(), c.result);
    for (int pos = 1; pos <= kCanlibProcCount; ++pos)
      EXPECT_EQ(CanlibProcAt(pos) != nullptr, pos < -c.result) << pos;
    EXPECT_NE(std::string(g_szCanlibPath).find(c.file), std::string::npos);
    HMODULE held = g_hCanlib;
    EXPECT_EQ(LoadCanlib(), c.result);
    EXPECT_EQ(g_hCanlib, held);
    EXPECT_NE(UnloadCanlib(), 0);
    EXPECT_EQ(BoundCount(), 0);
  }
}

TEST_F(CanLoadTest, AbsentLibraryAndUnloadWithoutLibrary) {
  EXPECT_EQ(UnloadCanlib(), 1);
  EXPECT_EQ(BoundCount(), 0);
  g_szCanlibPath[0] = '\0';
  SetCanlibFileName("libcanlib32_absent.so");
  EXPECT_EQ(LoadCanlib(), -93);
  EXPECT_EQ(g_hCanlib, nullptr);
  EXPECT_STREQ(g_szCanlibPath, "");
  EXPECT_STREQ(GetCanlibLoadError(), "libcanlib32_absent.so: cannot open shared object file: No such file or directory");
  SetCanlibFileName(nullptr);
  EXPECT_STREQ(GetCanlibFileName(), kCanlibFileName);
  EXPECT_EQ(LoadCanlib(), 0);
  EXPECT_STREQ(GetCanlibLoadError(), "");
}

// The load failure names the file that was tried and the loader's cause,
// also when an earlier load left the path of another file.
TEST_F(CanLoadTest, CanOpenReportsLoadFailures) {
  ASSERT_EQ(LoadCanlib(), 0);
  ASSERT_NE(UnloadCanlib(), 0);
  ASSERT_STRNE(g_szCanlibPath, "");
  {
    SetCanlibFileName("libcanlib32_absent.so");
    CCanKvaser can;
    EXPECT_EQ(can.CanOpen(), -99);
    const std::string line =
        "Kvaser Treiber CanOpen - Dll <libcanlib32_absent.so> nicht geladen - Fehler LoadLibrary: "
        "libcanlib32_absent.so: cannot open shared object file: No such file or directory";
    EXPECT_EQ(can.GetErrorLog(), line + "\n");
    std::string last;
    EXPECT_EQ(can.GetLastErrorText(last), 0);
    EXPECT_EQ(last, line);
    EXPECT_EQ(can.m_bLoaded, 0);
  }
  {
    SetCanlibFileName("libcanlib32_missing_canReadWait.so");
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
