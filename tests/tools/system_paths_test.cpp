// Paths with umlauts through the file helpers, the folder check and the
// report file: named in UTF-8 on disk, found again by their Windows-1252
// names, their text still Windows-1252.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/manual_clock.h"
#include "support/name_forms.h"
#include "support/temp_dir.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/pathcheck.h"

namespace {

TEST(SystemPaths, CreateTestListAndAppend) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 5, 8, 7, 41), "Europe/Berlin");
  for (const NameForms& n : UmlautNames()) {
    SCOPED_TRACE(n.disk);
    TempDir dir;
    const std::string folder = dir.path() + "/" + n.memory;
    const std::string nested = folder + "/" + n.memory;
    ASSERT_EQ(pathcheck::CheckFolder(nested.c_str(), FALSE), pathcheck::kFolderOk);
    EXPECT_EQ(NamesOnDisk(dir.path()), std::vector<std::string>{n.disk});
    EXPECT_EQ(NamesOnDisk(dir.path() + "/" + n.disk), std::vector<std::string>{n.disk});

    EXPECT_TRUE(pathcheck::FolderExists(nested.c_str()));
    EXPECT_EQ(FileExists(nested.c_str()), 1);
    EXPECT_EQ(PathExists(nested.c_str()), 1);
    // Wildcards match characters, not the bytes of their form on disk.
    const std::string oneForFirst = folder + "/?" + n.memory.substr(1);
    const std::string starForRest = folder + "/" + n.memory.substr(0, 2) + "*";
    EXPECT_EQ(FileExists(oneForFirst.c_str()), 1);
    EXPECT_EQ(FileExists(starForRest.c_str()), 1);
    EXPECT_EQ(PathExists(oneForFirst.c_str()), 0);

    const std::string report = nested + "/KELVIX.LOG";
    CLogFile log;
    log.SetFileName(report.c_str());
    log.Report(0, ("Ordner " + n.memory).c_str(), 0, nullptr);
    EXPECT_EQ(FileExists(report.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(dir.path() + "/" + n.disk + "/" + n.disk + "/KELVIX.LOG"),
              "Ordner " + n.memory + " Zeit: 05.03.2022-09:07\r\n");
  }
}

// A name on disk that the program cannot keep in memory is no match for
// any pattern: it could never be opened by a name that the search gave.
TEST(SystemPaths, NamesWithoutAFormInMemoryAreSkipped) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file(kNameWithoutCp1252), ""));
  ASSERT_TRUE(WriteFileBytes(dir.file(kCp1252BytesOnDisk), ""));
  for (const char* pattern : {"/*", "/?", "/??", "/J?rgen", "/J*"}) {
    EXPECT_EQ(FileExists((dir.path() + pattern).c_str()), 0) << pattern;
  }
  ASSERT_TRUE(WriteFileBytes(dir.file("Jxrgen"), ""));
  EXPECT_EQ(FileExists((dir.path() + "/J?rgen").c_str()), 1);
  EXPECT_EQ(FileExists((dir.path() + "/*").c_str()), 1);
}

}  // namespace
