#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "settings/gridtools.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

// Row heading (1, "Kanal", 120) and columns of ids 1 to 4 with widths 50 to 80.
void DefineFour(CGridColInfo& set, LPCSTR name = "GRID_T") {
  set.SetName(name);
  set.AddColumn(1, 1, "Kanal", 120, TRUE);
  set.AddColumn(0, 1, "A", 50, FALSE);
  set.AddColumn(0, 2, "B", 60, FALSE);
  set.AddColumn(0, 3, "C", 70, TRUE);
  set.AddColumn(0, 4, "D", 80, FALSE);
}

TEST(GridColInfo, HiddenColumnsLeaveLookupsAndPositions) {
  CGridColInfo set;
  DefineFour(set);
  set.SetVisibleById(2, FALSE);
  ASSERT_EQ(set.Renumber(), 3);
  EXPECT_EQ(set.GetVisibleCount(), 3);

  struct {
    int pos;
    int id;
    int index;  // 1-based, 0 = none
  } const atPos[] = {{0, 1, 1}, {1, 3, 3}, {2, 4, 4}, {3, 0, 0}, {-1, 0, 0}};
  for (const auto& c : atPos) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(set.GetIdAtPos(c.pos), c.id);
    EXPECT_EQ(set.FindByPos(c.pos), c.index);
  }
  // The hidden record keeps its last position and is seen by no lookup.
  EXPECT_EQ(set.GetPos(1), 1);
  EXPECT_EQ(set.FindById(2), 0);
  EXPECT_EQ(set.FindByTitle("B"), 0);
  EXPECT_EQ(set.FindById(4), 4);
  EXPECT_EQ(set.GetIndexById(3), 3);
  EXPECT_EQ(set.FindByTitle("C"), 3);
  EXPECT_EQ(set.FindByTitle("c"), 0);
  EXPECT_EQ(set.FindByName("D"), 4);

  // Indexes without a record read the row heading; 1-based GetCol(0) is it.
  for (int index : {-1, 4, 20, 99}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(set.GetWidth(index), 120);
    EXPECT_STREQ(set.GetTitle(index), "Kanal");
    EXPECT_EQ(set.GetPos(index), 20);
  }
  EXPECT_EQ(set.GetCol(0), set.GetCol(21));
  EXPECT_EQ(set.GetCol(INT_MIN), set.GetCol(0));  // no overflow below the first position
  EXPECT_EQ(set.GetCol(INT_MAX), set.GetCol(0));
  EXPECT_STREQ(set.GetCol(0)->GetTitle(), "Kanal");
  EXPECT_STREQ(set.GetCol(4)->GetTitle(), "D");
  EXPECT_EQ(set.IsReadOnly(2), 1);
  EXPECT_EQ(set.IsReadOnly(3), 0);

  // A setter by id that finds no visible record changes nothing, the row
  // heading included.
  set.SetVisibleById(2, TRUE);
  set.SetWidthById(2, 300);
  set.SetWidthById(-1, 300);
  set.SetWidthById(0, 300);
  set.SetFixedById(2, TRUE);
  EXPECT_EQ(set.IsVisible(1), 0);
  EXPECT_EQ(set.GetWidth(1), 60);
  EXPECT_EQ(set.GetCol(2)->IsFixed(), 0);
  EXPECT_EQ(set.GetWidth(-1), 120);
  EXPECT_EQ(set.IsVisible(-1), 1);

  set.SetWidthById(3, 33);
  set.SetWidthById(3, 0);
  EXPECT_EQ(set.GetWidth(2), 33);
}

TEST(GridColInfo, FixedColumnsAndDefaults) {
  CGridColInfo set;
  DefineFour(set);
  set.SetFixedById(1, TRUE);
  set.SetVisibleById(1, FALSE);
  set.SetVisibleById(3, FALSE);
  set.SetWidthById(1, 99);
  set.SetWidthById(4, 11);
  EXPECT_EQ(set.IsVisible(0), 1);
  EXPECT_EQ(set.IsVisible(2), 0);

  set.ResetToDefaults();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(set.IsVisible(i), 1);
    EXPECT_EQ(set.GetWidth(i), 50 + 10 * i);
  }
  // Undefined records stay hidden and get no position.
  EXPECT_EQ(set.GetCol(5), set.GetCol(0));
  EXPECT_EQ(set.Renumber(), 4);
}

TEST(GridColInfo, RefusedCallsReportAndChangeNothing) {
  CGridColInfo set;
  set.SetName("GRID_T");
  for (int i = 0; i < 20; ++i) ASSERT_EQ(set.AddColumn(0, i + 1, "X", 40, FALSE), 0);
  CGridColInfo before;
  before = set;

  struct {
    const char* what;
    std::function<int()> call;
  } const refused[] = {
      {"21st column", [&] { return set.AddColumn(0, 21, "Y", 99, TRUE); }},
      {"unknown mode", [&] { return set.AddColumn(2, 21, "Y", 99, TRUE); }},
      {"id 0", [&] { return set.FindById(0); }},
      {"empty title", [&] { return set.FindByTitle(""); }},
      {"null title", [&] { return set.FindByTitle(nullptr); }},
      {"null name", [&] { return set.FindByName(nullptr); }},
      {"save without file", [&] { return set.SaveToIni(nullptr); }},
      {"load without file", [&] { return set.LoadFromIni(nullptr); }},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    const DWORD errors = g_LogFile.GetErrorCount();
    EXPECT_EQ(r.call(), -1);
    EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
  }
  EXPECT_EQ(set.GetCount(), 20);
  for (int i = 0; i <= 20; ++i) {
    EXPECT_EQ(set.GetCol(i + 1)->GetId(), before.GetCol(i + 1)->GetId());
    EXPECT_EQ(set.GetCol(i + 1)->GetWidth(), before.GetCol(i + 1)->GetWidth());
  }

  // A zero or negative width keeps the record's default of 50.
  CGridColInfo other;
  other.AddColumn(0, 1, nullptr, 0, FALSE);
  other.AddColumn(0, 2, "T", -5, FALSE);
  EXPECT_EQ(other.GetWidth(0), 50);
  EXPECT_EQ(other.GetWidth(1), 50);
  EXPECT_STREQ(other.GetTitle(0), "");
}

TEST(GridColInfo, AssignmentCopiesColumnsButNotName) {
  CGridColInfo a;
  DefineFour(a, "GRID_A");
  a.SetVisibleById(2, FALSE);
  a.Renumber();
  CGridColInfo b;
  b.SetName("GRID_B");
  b = a;
  b = b;
  EXPECT_STREQ(b.GetName(), "GRID_B");
  EXPECT_EQ(b.GetCount(), 4);
  EXPECT_EQ(b.GetVisibleCount(), 3);
  EXPECT_EQ(b.GetIdAtPos(1), 3);
  EXPECT_STREQ(b.GetTitle(-1), "Kanal");

  CGridColInfo named;
  named.SetName("A-name-longer-than-19-chars");
  EXPECT_STREQ(named.GetName(), "A-name-longer-than-");
}

TEST(GridColInfo, ParseItem) {
  struct {
    const char* line;
    int result;
    int id, width, visible;
    const char* title;
  } const cases[] = {
      {"1, 120, 1, Kurz-Name", 0, 1, 120, 1, " Kurz-Name"},
      {",,3,,40,,0,,T,more", 0, 3, 40, 0, "T"},
      {"  -5, +7, 2, x", 0, -5, 7, 2, " x"},
      {"abc, 1x, 1, t", 0, 0, 1, 1, " t"},
      {"99999999999, 1, 1, t", 0, INT_MAX, 1, 1, " t"},
      {"5", -4, 5, 0, 0, ""},
      {"5, 6", -5, 5, 6, 0, ""},
      {"5, 6, 1", -6, 5, 6, 1, ""},
      {",,,", -3, 0, 0, 0, ""},
      {"", -2, 0, 0, 0, ""},
      {nullptr, -1, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "(null)");
    CGridColInfo set;
    EXPECT_EQ(set.ParseItem(c.line), c.result);
    EXPECT_EQ(set.GetParsedId(), c.id);
    EXPECT_EQ(set.GetParsedWidth(), c.width);
    EXPECT_EQ(set.GetParsedVisible(), c.visible);
    EXPECT_STREQ(set.GetParsedTitle(), c.title);
  }
}

// Loads a hand-made options file into the set of DefineFour with id 1 fixed.
TEST(GridColInfo, LoadFromHandMadeSection) {
  struct Expect {
    int width[4];
    BYTE visible[4];
    int rowWidth;
    BYTE rowVisible;
  };
  struct {
    const char* what;
    const char* file;
    Expect expect;
  } const cases[] = {
      {"values found by their id",
       "[OTHER]\r\nItem-1=2, 999, 0, X\r\n"
       "[GRID_T]\r\n"
       "Item-3=2, 65, 0, Wrong title\r\n"  // key number and title do not matter
       "Item-1=1, 55, 0, A\r\n"            // fixed: width taken, stays visible
       "Item-2=7, 300, 1, X\r\n"           // no such id: nothing changes
       "Item-4=4, 85\r\n"                  // incomplete: skipped
       "Item-5=3, 500, 0, C\r\n"           // beyond the defined count: not read
       "Item-0=1, 95, 0, Kanal\r\n",
       {{55, 65, 70, 80}, {1, 0, 1, 1}, 95, 0}},
      {"unknown id without Item-0", "[GRID_T]\nItem-1=7, 300, 1, X\nItem-2=3, -4, 1, C\n",
       {{50, 60, 70, 80}, {1, 1, 1, 1}, 120, 1}},
      {"no section", "[GRID_X]\r\nItem-1=1, 10, 1, A\r\n", {{50, 60, 70, 80}, {1, 1, 1, 1}, 120, 1}},
  };
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    CGridColInfo set;
    DefineFour(set);
    set.SetFixedById(1, TRUE);
    ASSERT_EQ(set.LoadFromIni(path.c_str()), 0);
    int visible = 0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(set.GetWidth(i), c.expect.width[i]) << i;
      EXPECT_EQ(set.IsVisible(i), c.expect.visible[i]) << i;
      if (c.expect.visible[i]) {
        EXPECT_EQ(set.GetPos(i), visible++) << i;
      }
    }
    EXPECT_EQ(set.GetVisibleCount(), visible);
    EXPECT_EQ(set.GetWidth(-1), c.expect.rowWidth);
    EXPECT_EQ(set.IsVisible(-1), c.expect.rowVisible);
  }

  CGridColInfo nameless;
  nameless.AddColumn(0, 1, "A", 50, FALSE);
  EXPECT_EQ(nameless.LoadFromIni(dir.file("missing.OPT").c_str()), -2);
  EXPECT_EQ(nameless.LoadFromIni(path.c_str()), -3);
  EXPECT_EQ(nameless.SaveToIni(path.c_str()), -3);
}

// Only a width the user chose is his: a stored width equal to the default
// stays the default (every run stores all widths), which the tables fit to
// their font; one that differs, a dragged one and a stored row-heading
// width are kept as they are, and "Default" gives the choice back.
TEST(GridColInfo, WidthsTheUserChoseAreMarked) {
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  ASSERT_TRUE(WriteFileBytes(path, "[GRID_T]\r\nItem-1=1, 50, 1, A\r\nItem-2=2, 222, 1, B\r\n"
                                   "Item-0=1, 130, 1, Kanal\r\n"));
  CGridColInfo set;
  DefineFour(set);
  set.SetFitTextById(3, "typischer Text");
  ASSERT_EQ(set.LoadFromIni(path.c_str()), 0);
  set.SetWidthById(4, 90);  // dragged
  const struct {
    int index, width;
    bool chosen;
  } expected[] = {{0, 50, false}, {1, 222, true}, {2, 70, false}, {3, 90, true}, {-1, 130, true}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.index);
    const CGridCol* col = set.GetCol(e.index + 1);
    EXPECT_EQ(col->GetWidth(), e.width);
    EXPECT_EQ(col->IsWidthSet() != 0, e.chosen);
  }
  EXPECT_STREQ(set.GetCol(3)->GetFitText(), "typischer Text");

  CGridColInfo copy;
  copy = set;
  EXPECT_TRUE(copy.GetCol(2)->IsWidthSet());
  set.ResetToDefaults();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(set.GetCol(i + 1)->IsWidthSet()) << i;
  EXPECT_EQ(set.GetWidth(1), 60);
}

// What is at the options path but cannot be read is reported with its cause,
// and a pipe is not waited on.
TEST(GridColInfo, UnreadableOptionsFileIsRefused) {
  TempDir dir;
  const std::string log = dir.file("KELVIX.LOG");
  g_LogFile.SetFileName(log.c_str());
  const std::string folder = dir.file("folder.OPT");
  const std::string pipe = dir.file("pipe.OPT");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {{folder, " ist ein Ordner (-4)"}, {pipe, " ist keine normale Datei (-4)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CGridColInfo set;
    DefineFour(set);
    EXPECT_EQ(set.LoadFromIni(c.path.c_str()), -4);
    EXPECT_EQ(set.GetWidth(0), 50);
    EXPECT_NE(ReadFileBytes(log).find("Optionsfile " + c.path + c.cause), std::string::npos);
  }
  g_LogFile.SetFileName("");
}

}  // namespace
