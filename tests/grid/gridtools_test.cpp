// The base table's command framework, menu, copy and width write-back on a
// table that never gets a window.
#include "grid/gridtools.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "settings/gridtools.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

using Visit = std::tuple<UINT, int, int>;  // id, col, row

// Records every hook call the command framework makes (prepared ids, visited cells with their
// texts, finished ids) and lets each test steer the hooks through public fields, so assertions can
// compare exact call sequences.
class FakeTable : public MyGrid {
 public:
  // The base's menu is stored in m_pMenu at construction, so it exists before any test builds the
  // menu or reads its items back.
  explicit FakeTable(CGridColInfo* cols) : MyGrid(nullptr, cols) { m_pMenu = GetContextMenu(); }

  // A negative value makes FillGrid return it at once without touching the table.
  int fillResult = 0;
  // Returned as is by PrepareCommand: 1 lets the cells be visited, 0 and negative values end the
  // command with that answer.
  int prepareResult = 1;
  // -1 leaves the scope the caller passed; any other value replaces it, as the widened-scope case
  // does.
  int forcedScope = -1;
  int forcedCol = -1;
  // ApplyToCell answers -1 at this row, which stops the command there.
  int failAtRow = -1;
  std::vector<UINT> prepared;
  std::vector<Visit> visits;
  std::vector<std::string> visitTexts;
  std::vector<UINT> done;

  using MyGrid::m_nCopyCol;
  using MyGrid::m_strCopy;
  using MyGrid::OnColumnResized;
  using MyGrid::OnPopupCommand;
  using MyGrid::OnRowHeadingResized;

  // On success builds a 3x4 table whose cell (c, r) reads "c/r"; for example column 1 row 3 holds
  // "1/3", the text the fill-column test copies.
  int FillGrid() override {
    if (fillResult < 0) return fillResult;
    SetColumnCount(3);
    SetRowCount(4);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) SetCellText(c, r, (std::to_string(c) + "/" + std::to_string(r)).c_str());
    }
    return 0;
  }

 protected:
  int PrepareCommand(UINT id, int* scope, int* col) override {
    prepared.push_back(id);
    if (forcedScope >= 0) *scope = forcedScope;
    if (forcedCol >= 0) *col = forcedCol;
    return prepareResult;
  }
  // Each visit is logged with the cell's text before the answer is chosen, so the failing row is
  // still recorded.
  int ApplyToCell(UINT id, int col, int row, CUGCell* cell) override {
    visits.emplace_back(id, col, row);
    visitTexts.push_back(cell->Text());
    return row == failAtRow ? -1 : 1;
  }
  // The tests expect this only after every visited cell succeeded.
  int CommandDone(UINT id) override {
    done.push_back(id);
    return 0;
  }
};

// Each test starts on the filled 3x4 table with a selection spread unevenly over the rows and one
// read-only stored cell.
struct CommandFixture : ::testing::Test {
  CGridColInfo cols;
  FakeTable table{&cols};

  void SetUp() override {
    // UpdateTable runs FillGrid, so the cells exist before anything is selected.
    table.UpdateTable();
    // Selected: row 0 columns 1-2, row 2 column 0, row 3 column 2; row 1 none.
    table.SelectRange(1, 0, 2, 0);
    table.SelectCell(0, 2);
    table.SelectCell(2, 3);
    // The read-only cell at column 2 row 2 is the one the whole-column scope is expected to skip.
    CUGCell readOnly;
    readOnly.SetReadOnly(TRUE);
    table.SetStoredCell(2, 2, &readOnly);
  }
};

// Scope 0 visits one selected cell per row: row 0 has columns 1 and 2 selected but only (1,0) is
// visited, and row 1 has none. Scope 1 visits every row at the given column; scope 2 visits the
// selected rows at the given column.
TEST_F(CommandFixture, ScopesPickOneCellPerRowAndSkipReadOnlyCells) {
  struct Case {
    int scope, col, forcedScope;
    std::vector<Visit> expected;
  };
  const UINT id = ID_GRID_PASTE;
  const Case cases[] = {
      {0, 0, -1, {{id, 1, 0}, {id, 0, 2}, {id, 2, 3}}},
      {1, 2, -1, {{id, 2, 0}, {id, 2, 1}, {id, 2, 3}}},  // (2,2) is read-only
      {2, 1, -1, {{id, 1, 0}, {id, 1, 2}, {id, 1, 3}}},
      {0, 1, 1, {{id, 1, 0}, {id, 1, 1}, {id, 1, 2}, {id, 1, 3}}},  // the table widened the scope
  };
  for (const Case& c : cases) {
    table.visits.clear();
    table.done.clear();
    table.forcedScope = c.forcedScope;
    // 0 is the answer for a command whose every cell succeeded.
    EXPECT_EQ(table.ApplyMenuCommand(id, c.scope, c.col), 0);
    EXPECT_EQ(table.visits, c.expected) << "scope " << c.scope;
    EXPECT_EQ(table.done, std::vector<UINT>{id});
  }
}

// With failAtRow 1 and scope 1 at column 0, rows 0 and 1 are visited, row 1 answers -1, rows 2 and
// 3 are never reached and CommandDone is not called.
TEST_F(CommandFixture, FailingCellStopsTheCommand) {
  table.failAtRow = 1;
  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_PASTE, 1, 0), -1);
  EXPECT_EQ(table.visits, (std::vector<Visit>{{ID_GRID_PASTE, 0, 0}, {ID_GRID_PASTE, 0, 1}}));
  EXPECT_TRUE(table.done.empty());

  // A table that finished the command itself: its answer, no cell visited.
  table.visits.clear();
  table.prepareResult = 0;
  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_PASTE, 1, 0), 0);
  table.prepareResult = -3;
  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_PASTE, 1, 0), -3);
  EXPECT_TRUE(table.visits.empty());
}

// While locked, ApplyMenuCommand answers 0 without calling PrepareCommand; a failed fill keeps the
// lock, leaves no rows and disables the menu, and only a successful fill lifts it.
TEST_F(CommandFixture, LockKeepsCommandsAwayUntilAFillSucceeds) {
  table.LockGrid();
  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_PASTE, 1, 0), 0);
  table.fillResult = -1;
  table.UpdateTable();
  EXPECT_TRUE(table.IsLocked());
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_FALSE(table.IsContextMenuEnabled());
  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_PASTE, 1, 0), 0);
  EXPECT_TRUE(table.prepared.empty());

  table.fillResult = 0;
  table.UpdateTable();
  EXPECT_FALSE(table.IsLocked());
  EXPECT_TRUE(table.IsContextMenuEnabled());
  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_PASTE, 1, 0), 0);
  EXPECT_EQ(table.prepared.size(), 1u);
}

// On a table with no rows every command answers -1 and writes a line to g_LogFile before
// PrepareCommand is reached, except ID_GRID_USER_ADD.
TEST_F(CommandFixture, EmptyTableRefusesEveryCommandButAddingAUser) {
  TempDir dir;
  const std::string log = dir.file("report.log");
  // The log goes to a temporary file so its contents can be read back.
  g_LogFile.SetFileName(log.c_str());
  table.SetRowCount(0);

  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_PASTE, 0, 0), -1);
  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_USER_DELETE_ALL, 0, 0), -1);
  EXPECT_TRUE(table.prepared.empty());
  const std::string lines = ReadFileBytes(log);
  // Only a fragment holding the -1 code and the gridtools module name is checked, not the whole
  // line.
  EXPECT_NE(lines.find(" (-1) - Datei: gridtools (Zeile "), std::string::npos) << lines;

  EXPECT_EQ(table.ApplyMenuCommand(ID_GRID_USER_ADD, 0, 0), 0);
  EXPECT_EQ(table.prepared, std::vector<UINT>{ID_GRID_USER_ADD});
  // An unchanged log shows that adding a user wrote nothing.
  EXPECT_EQ(ReadFileBytes(log), lines);
  g_LogFile.SetFileName("");
}

TEST_F(CommandFixture, CopyAndFillColumnStayInsideTheTable) {
  // A paste before any copy reaches the table with nothing copied.
  table.OnPopupCommand(1, 1, 1, ID_GRID_PASTE);
  EXPECT_EQ(table.m_nCopyCol, -1);

  // With the current cell at (1,3), fill column copies "1/3" and pastes it into all four rows of
  // column 1; only the last four visits are compared, since the earlier paste may have recorded
  // visits of its own.
  table.GotoCell(1, 3);
  table.OnPopupCommand(0, 0, 1, ID_GRID_FILL_COLUMN);
  EXPECT_EQ(table.m_strCopy, "1/3");
  const std::vector<Visit> filled{
      {ID_GRID_PASTE, 1, 0}, {ID_GRID_PASTE, 1, 1}, {ID_GRID_PASTE, 1, 2}, {ID_GRID_PASTE, 1, 3}};
  EXPECT_EQ(std::vector<Visit>(table.visits.end() - 4, table.visits.end()), filled);

  // A current cell outside the table copies nothing and fills nothing.
  table.visits.clear();
  // With no rows the current cell (1,3) lies outside the table, so the copied text keeps its old
  // value and no cell is visited.
  table.SetRowCount(0);
  table.OnPopupCommand(0, 0, 1, ID_GRID_FILL_COLUMN);
  EXPECT_EQ(table.m_strCopy, "1/3");
  EXPECT_TRUE(table.visits.empty());
}

// In both cases the menu ends with a separator and the update item; flags 3 adds copy, paste and
// fill column before them.
TEST(GridMenu, SharedItemsByFlags) {
  struct Case {
    int flags;
    std::vector<UINT> ids;  // 0: separator
  };
  const Case cases[] = {
      {3, {ID_GRID_COPY, ID_GRID_PASTE, 0, ID_GRID_FILL_COLUMN, 0, ID_GRID_UPDATE}},
      {0x81, {0, ID_GRID_UPDATE}},
  };
  for (const Case& c : cases) {
    CGridColInfo cols;
    FakeTable table(&cols);
    table.BuildContextMenu(c.flags);
    std::vector<UINT> ids;
    // Separators are mapped to 0 because their id is not compared.
    for (const CUGMenu::Item& item : table.GetContextMenu()->Items()) ids.push_back(item.separator ? 0 : item.id);
    EXPECT_EQ(ids, c.ids) << c.flags;
  }
  CGridColInfo cols;
  FakeTable table(&cols);
  table.BuildContextMenu(3);
  const auto& items = table.GetContextMenu()->Items();
  EXPECT_EQ(items[0].text, "Inhalt der Zelle Kopieren");
  EXPECT_EQ(items[1].text, "Kopierten Wert einf\xFCgen");
  EXPECT_EQ(items[3].text, "Aktuelle Zelle auf alle Zellen dieser Spalte kopieren");
  EXPECT_EQ(items[5].text, "Tabellen Update");
}

// Records are read by index among the data columns, -1 being the heading record: "B" is hidden yet
// stays index 1, so the visible position 1 ("C") maps to record 2.
TEST(GridWidths, ResizedWidthsReachTheirRecords) {
  CGridColInfo cols;
  cols.AddColumn(1, 0, "Nr", 40, TRUE);
  cols.AddColumn(0, 11, "A", 60, TRUE);
  cols.AddColumn(0, 12, "B", 70, TRUE);
  cols.AddColumn(0, 13, "C", 80, TRUE);
  cols.SetVisibleById(12, FALSE);
  cols.Renumber();
  FakeTable table(&cols);

  int width = 95;
  table.OnColumnResized(1, &width);  // position 1 is "C": "B" is hidden
  EXPECT_EQ(cols.GetWidth(2), 95);
  EXPECT_EQ(cols.GetWidth(1), 70);

  width = 90;
  // The heading width is stored and 1 answered; a width of 0 afterwards is not stored and leaves
  // every record as it was.
  EXPECT_EQ(table.OnRowHeadingResized(&width), 1);
  EXPECT_EQ(cols.GetWidth(-1), 90);
  width = 0;
  table.OnRowHeadingResized(&width);
  EXPECT_EQ(cols.GetWidth(-1), 90);
  EXPECT_EQ(cols.GetWidth(0), 60);
  EXPECT_EQ(cols.GetWidth(2), 95);
}

}  // namespace
